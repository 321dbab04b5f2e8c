// The HTTP routine against registrars that misbehave: replies framed badly or ambiguously, heads and trailers
// that never end, replies that arrive in odd pieces, cookies that must go back along a redirect chain,
// unusual redirect targets, IPv6 hosts, https with a certificate nobody vouches for, Digest credentials.
#include <gtest/gtest.h>

#include <zlib.h>
#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "fetch_now.h"
#include "local_http_server.h"
#include "platform/app_paths.h"
#include "platform/cookie_jar_file.h"
#include "raw_http_server.h"
#include "scanner/http_fetch.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using qg::scanner::FetchFailure;
using qg::scanner::FetchRequest;
using qg::scanner::FetchResult;
using qg::scanner::HttpFetcher;
using qg::testing::fetchNow;
using qg::testing::HttpReply;
using qg::testing::LocalHttpServer;
using qg::testing::RawHttpServer;
using qg::testing::RawReply;
using qg::testing::RecordedRequest;
using qg::testing::waitFor;

// The gzip form of a text, as a server that compresses everything sends it.
QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    constexpr int kGzipWindow = 15 + 16;  // the largest window, with a gzip head and trailer
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool whole = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return whole ? packed : QByteArray();
}

class HostileReplyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.start()); }

    qg::testing::TempHome home_;
    RawHttpServer server_;
    HttpFetcher fetcher_;
};

struct FramingCase {
    const char* name;
    QByteArray reply;
    bool close;         // the server closes the connection after the reply
    bool ok;            // the request succeeds ...
    QByteArray body;    // ... with this body
    QByteArray status;  // ... and the head starting with this status line
};

class ReplyFramingTest : public HostileReplyTest, public ::testing::WithParamInterface<FramingCase> {};

// Whole or cut into small pieces, a reply reads the same: the pieces never change the outcome.
TEST_P(ReplyFramingTest, ReadsTheSameWholeOrInPieces) {
    const FramingCase& expected = GetParam();
    // Small pieces, but no more than a couple of hundred of them: a piece is written every few milliseconds.
    const qsizetype small = std::max<qsizetype>(7, expected.reply.size() / 200);
    for (const qsizetype piece : {qsizetype(0), small, qsizetype(997)}) {
        server_.setHandler([&](const QByteArray&, int) {
            return RawReply{
                piece == 0 ? QList<QByteArray>{expected.reply} : RawHttpServer::split(expected.reply, piece),
                expected.close,
                {}};
        });
        const FetchResult result = fetchNow(fetcher_, server_.baseUrl() + QStringLiteral("/q"));
        EXPECT_EQ(result.ok(), expected.ok) << piece << " " << result.reason.toStdString();
        if (expected.ok) {
            EXPECT_EQ(result.body, expected.body) << piece;
            EXPECT_TRUE(result.headers.startsWith(expected.status))
                << piece << " " << result.headers.left(40).constData();
            EXPECT_TRUE(result.headers.endsWith("\r\n\r\n")) << piece;
        } else {
            EXPECT_FALSE(result.reason.isEmpty()) << piece;
        }
    }
}

const QByteArray kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
const QByteArray kPage = "<td bgcolor=\"#FFFFFF\" class=\"ll\">abc.com<b>未注册</b>";

QByteArray bigHead() {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    for (int i = 0; i < 70; ++i) {
        head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(1000, 'f') + "\r\n";
    }
    return head + "\r\nok";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyFramingTest,
    ::testing::Values(
        FramingCase{"ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, true,
                    "hello", "HTTP/1.1 200 OK\r\n"},
        FramingCase{"Chunked", kChunkedHead + "3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nTrailer: t\r\n\r\n",
                    false, true, "abc0123456789", "HTTP/1.1 200 OK\r\n"},
        FramingCase{"LongChunkExtension",
                    kChunkedHead + "3;ext=" + QByteArray(2000, 'e') + "\r\nabc\r\n0\r\n\r\n", false, true,
                    "abc", "HTTP/1.1 200 OK\r\n"},
        FramingCase{"HeadOver64KiB", bigHead(), false, true, "ok", "HTTP/1.1 200 OK\r\n"},
        FramingCase{"UntilClose", "HTTP/1.1 200 OK\r\n\r\nrest of it", true, true, "rest of it",
                    "HTTP/1.1 200 OK\r\n"},
        FramingCase{"InterimReplySkipped",
                    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
                    false, true, "gone", "HTTP/1.1 404 Not Found\r\n"},
        FramingCase{"Gzip",
                    "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                        QByteArray::number(gzip(kPage).size()) + "\r\n\r\n" + gzip(kPage),
                    false, true, kPage, "HTTP/1.1 200 OK\r\n"},
        FramingCase{"CutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true, false, {}, {}},
        FramingCase{"NothingAtAll", "", true, false, {}, {}},
        FramingCase{"NotHttp", "SSH-2.0-OpenSSH\r\n\r\n", true, false, {}, {}},
        FramingCase{"BadChunkSize", kChunkedHead + "zz\r\n", true, false, {}, {}},
        FramingCase{"ChunkSizeNearTheLargestNumber",
                    kChunkedHead + "3\r\nabc\r\n7FFFFFFFFFFFFFFF\r\nxyz\r\n0\r\n\r\n",
                    true,
                    false,
                    {},
                    {}},
        FramingCase{"ChunkSizeBeyondTheLargestNumber",
                    kChunkedHead + "3\r\nabc\r\n10000000000000000\r\nxyz\r\n",
                    true,
                    false,
                    {},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileReplyTest, ABodyBeyondTheLimitFailsAsTooLargeHoweverItIsFramed) {
    fetcher_.setLargestReply(64 * 1024);
    const QByteArray big(100 * 1024, 'x');
    const QByteArray replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 102400\r\n\r\n",  // said before any byte of the body
        "HTTP/1.1 200 OK\r\n\r\n" + big,
        kChunkedHead + "8000\r\n" + big.left(0x8000) + "\r\n8000\r\n" + big.left(0x8000) + "\r\n8000\r\n" +
            big.left(0x8000) + "\r\n0\r\n\r\n",
    };
    for (const QByteArray& reply : replies) {
        server_.setHandler([&](const QByteArray&, int) { return RawReply{{reply}, true, {}}; });
        const FetchResult result = fetchNow(fetcher_, server_.baseUrl() + QStringLiteral("/q"));
        EXPECT_EQ(result.failure, FetchFailure::TooLarge)
            << reply.left(40).constData() << result.reason.toStdString();
        EXPECT_TRUE(result.reason.contains(QStringLiteral("64 KiB"))) << result.reason.toStdString();
        EXPECT_TRUE(result.body.isEmpty());
    }
}

// A trailer that never ends: the request ends at the size limit, or at the time limit when that comes
// first, and the window goes on handling its events all the while.
TEST_F(HostileReplyTest, AnEndlessTrailerEndsAtTheLimitsWhileTheWindowGoesOn) {
    server_.setHandler([](const QByteArray&, int) {
        return RawReply{
            {kChunkedHead + "3\r\nabc\r\n0\r\n"}, false, "X-More: " + QByteArray(100, 'm') + "\r\n"};
    });
    QTimer busy;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(&busy, &QTimer::timeout, &fetcher_, [this, ticks] {
        if (fetcher_.isBusy()) {
            ++*ticks;
        }
    });
    busy.start(5);

    fetcher_.setLargestReply(1024 * 1024);
    FetchResult result = fetchNow(fetcher_, server_.baseUrl() + QStringLiteral("/q"));
    EXPECT_EQ(result.failure, FetchFailure::TooLarge) << result.reason.toStdString();
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the connection was left open";

    fetcher_.setLargestReply(1024LL * 1024 * 1024);
    fetcher_.setDefaultTimeLimit(1500ms);
    *ticks = 0;
    result = fetchNow(fetcher_, server_.baseUrl() + QStringLiteral("/q"));
    EXPECT_EQ(result.failure, FetchFailure::TimedOut) << result.reason.toStdString();
    EXPECT_GT(*ticks, 1) << "the window was not kept responsive while the trailer came";
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 2; })) << "the connection was left open";
}

struct AmbiguousCase {
    const char* name;
    RawReply first;
};

class AmbiguousFramingTest : public HostileReplyTest, public ::testing::WithParamInterface<AmbiguousCase> {};

// After a reply whose end can be read two ways, the next request goes on a new connection and gets its own
// answer, never the rest of the earlier reply.
TEST_P(AmbiguousFramingTest, TheConnectionIsNotUsedAgain) {
    server_.setHandler([](const QByteArray& request, int) {
        if (request.startsWith("GET /first ")) {
            return GetParam().first;
        }
        return RawReply{{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond"}, false, {}};
    });
    const FetchResult first = fetchNow(fetcher_, server_.baseUrl() + QStringLiteral("/first"));
    EXPECT_EQ(server_.connections(), 1);
    const FetchResult second = fetchNow(fetcher_, server_.baseUrl() + QStringLiteral("/second"));
    EXPECT_TRUE(second.ok()) << second.reason.toStdString();
    EXPECT_EQ(second.body, QByteArray("second"));
    EXPECT_EQ(server_.connections(), 2);
    (void)first;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AmbiguousFramingTest,
    ::testing::Values(
        AmbiguousCase{"BytesAfterTheBody",
                      {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirstHTTP/1.1 200 OK\r\nContent-Length: "
                        "4\r\n\r\nevil"},
                       false,
                       {}}},
        AmbiguousCase{"LateBytesAfterTheBody",
                      {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst",
                        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nevil"},
                       false,
                       {}}},
        AmbiguousCase{"ChunkedWithALength",
                      {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: "
                        "5\r\n\r\n5\r\nfirst\r\n0\r\n\r\n"},
                       false,
                       {}}},
        AmbiguousCase{
            "TwoDifferentLengths",
            {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 9\r\n\r\nfirstevil"}, false, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ipv6HostTest, AnIpv6LiteralHostIsAsked) {
    qg::testing::TempHome home;
    RawHttpServer server;
    if (!server.start(QHostAddress(QHostAddress::LocalHostIPv6))) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    server.setHandler([](const QByteArray&, int) {
        return RawReply{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv6"}, false, {}};
    });
    HttpFetcher fetcher;
    const FetchResult result = fetchNow(fetcher, server.baseUrl() + QStringLiteral("/q?name=%41"));
    EXPECT_TRUE(result.ok()) << result.reason.toStdString();
    EXPECT_EQ(result.body, QByteArray("v6"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("GET /q?name=%41 HTTP/1.1\r\n"));
    EXPECT_TRUE(
        server.requests().first().contains("\r\nHost: [::1]:" + QByteArray::number(server.port()) + "\r\n"));
}

class CookieAndRedirectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.start()); }
    QString url(const char* path) const { return server_.baseUrl() + QString::fromUtf8(path); }

    static HttpReply redirect(const QByteArray& location) {
        HttpReply moved;
        moved.status = 302;
        moved.reason = "Found";
        moved.headers.append({QByteArray("Location"), location});
        return moved;
    }

    qg::testing::TempHome home_;
    LocalHttpServer server_;
    HttpFetcher fetcher_;
};

// A registrar that hands out a session cookie and sends the visitor back until it gets it.
TEST_F(CookieAndRedirectTest, ASessionCookieSetWithARedirectIsSentOnTheNextHop) {
    server_.setFallback([](const RecordedRequest& request) {
        if (request.header("Cookie").contains("session=s1")) {
            return LocalHttpServer::html("in");
        }
        HttpReply moved = redirect(request.target);
        moved.headers.append({QByteArray("Set-Cookie"), QByteArray("session=s1; Path=/")});
        return moved;
    });
    const FetchResult result = fetchNow(fetcher_, url("/domain/search.php?q=1"));
    EXPECT_TRUE(result.ok()) << result.reason.toStdString();
    EXPECT_EQ(result.body, QByteArray("in"));
    EXPECT_EQ(server_.requests().size(), 2);
}

TEST_F(CookieAndRedirectTest, TheJarsCookiesGoToEachHopsOwnHost) {
    const QString jar = qg::platform::sharedCookieJarPath();
    QNetworkCookie mine(QByteArray("mine"), QByteArray("1"));
    mine.setDomain(QStringLiteral("127.0.0.1"));
    mine.setPath(QStringLiteral("/"));
    QNetworkCookie other(QByteArray("other"), QByteArray("2"));
    other.setDomain(QStringLiteral("localhost"));
    other.setPath(QStringLiteral("/"));
    ASSERT_TRUE(qg::platform::writeCookieJar(jar, {mine, other}));

    const QByteArray elsewhere = QStringLiteral("http://localhost:%1/second").arg(server_.port()).toUtf8();
    server_.route("/first", redirect(elsewhere));
    server_.route("/second", LocalHttpServer::html("arrived"));
    const FetchResult result = fetchNow(fetcher_, url("/first"));
    EXPECT_EQ(result.body, QByteArray("arrived"));
    ASSERT_EQ(server_.requests().size(), 2);
    EXPECT_EQ(server_.requests().at(0).header("Cookie"), QByteArray("mine=1"));
    EXPECT_EQ(server_.requests().at(1).header("Cookie"), QByteArray("other=2"));
}

TEST_F(CookieAndRedirectTest, ACookieLineWithoutASpaceIsStoredAndSentBack) {
    RawHttpServer raw;
    ASSERT_TRUE(raw.start());
    raw.setHandler([](const QByteArray&, int) {
        return RawReply{
            {"HTTP/1.1 200 OK\r\nSet-Cookie:tight=1; Path=/\r\nContent-Length: 2\r\n\r\nok"}, false, {}};
    });
    EXPECT_TRUE(fetchNow(fetcher_, raw.baseUrl() + QStringLiteral("/c")).ok());
    const QList<QNetworkCookie> jar = qg::platform::readCookieJar(qg::platform::sharedCookieJarPath());
    ASSERT_EQ(jar.size(), 1);
    EXPECT_EQ(jar.first().name(), QByteArray("tight"));
    EXPECT_TRUE(fetchNow(fetcher_, raw.baseUrl() + QStringLiteral("/c")).ok());
    ASSERT_EQ(raw.requests().size(), 2);
    EXPECT_TRUE(raw.requests().at(1).contains("\r\nCookie: tight=1\r\n")) << raw.requests().at(1).constData();
}

// Where a redirect leads: a bare query replaces the query of the same page.
TEST_F(CookieAndRedirectTest, RedirectTargetsResolveAgainstTheAddress) {
    const struct {
        const char* location;
        QByteArray target;
    } cases[] = {
        {"?q=1", "/dir/start?q=1"},
        {"other", "/dir/other"},
        {"../up", "/up"},
        {"/abs?x=%41", "/abs?x=%41"},
    };
    for (const auto& [location, target] : cases) {
        server_.setFallback([location = QByteArray(location)](const RecordedRequest& request) {
            return request.target == "/dir/start?old=1" ? redirect(location) : LocalHttpServer::html("there");
        });
        server_.clearRequests();
        const FetchResult result = fetchNow(fetcher_, url("/dir/start?old=1"));
        EXPECT_EQ(result.body, QByteArray("there")) << location;
        ASSERT_EQ(server_.requests().size(), 2) << location;
        EXPECT_EQ(server_.requests().at(1).target, target) << location;
    }
}

TEST_F(CookieAndRedirectTest, DigestCredentialsAnswerTheChallenge) {
    server_.setFallback([](const RecordedRequest& request) {
        const QByteArray authorization = request.header("Authorization");
        if (authorization.startsWith("Digest ")) {
            QHash<QByteArray, QByteArray> fields;
            for (const QByteArray& part : authorization.mid(7).split(',')) {
                const qsizetype equals = part.indexOf('=');
                QByteArray value = part.mid(equals + 1).trimmed();
                if (value.startsWith('"')) {
                    value = value.mid(1, value.size() - 2);
                }
                fields.insert(part.left(equals).trimmed(), value);
            }
            const auto md5 = [](const QByteArray& text) {
                return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
            };
            const QByteArray ha1 = md5("user:reg:pw");
            const QByteArray ha2 = md5("GET:" + fields.value("uri"));
            const QByteArray expected =
                fields.contains("qop") ? md5(ha1 + ":abc123:" + fields.value("nc") + ':' +
                                             fields.value("cnonce") + ':' + fields.value("qop") + ':' + ha2)
                                       : md5(ha1 + ":abc123:" + ha2);
            if (fields.value("username") == "user" && fields.value("response") == expected) {
                return LocalHttpServer::text("secret");
            }
        }
        HttpReply challenge = LocalHttpServer::text("who are you");
        challenge.status = 401;
        challenge.reason = "Unauthorized";
        challenge.headers.append({QByteArray("WWW-Authenticate"),
                                  QByteArray("Digest realm=\"reg\", nonce=\"abc123\", qop=\"auth\"")});
        return challenge;
    });
    FetchRequest request;
    request.url = url("/p?x=1");
    request.userName = QStringLiteral("user");
    request.password = QStringLiteral("pw");
    const FetchResult result = fetchNow(fetcher_, request);
    EXPECT_EQ(result.body, QByteArray("secret")) << result.reason.toStdString();
    request.password = QStringLiteral("wrong");
    EXPECT_EQ(fetchNow(fetcher_, request).body, QByteArray("who are you"));
}

// A certificate made for these tests only and trusted by nobody.
const char kUntrustedCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBkDCCATagAwIBAgIUG5oAFGpjv+L4/I8NAqVo6lUkqaIwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDAyNDI1OFoYDzIxMjYxMTIw\n"
    "MDI0MjU4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAARD/TFxxXa5+TY5SEaPI8+idiFUTWPTuCKkg7UIT/8t1zO1GiZdY+hz\n"
    "KDYJ0NEI4ArPMWCy1nsByetihketSD+lo2QwYjAdBgNVHQ4EFgQUpATXh3PG0fAo\n"
    "P/amYK1y6zucUvwwHwYDVR0jBBgwFoAUpATXh3PG0fAoP/amYK1y6zucUvwwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
    "IQC3OYEzsCNffGyz2eChH7dfJ4jRSQt8dvm3WjW6uBlcfwIgX9kqNOCG0CBPcPyA\n"
    "S6tF3Wlps/vyI7WXz0QLl9iBb9A=\n"
    "-----END CERTIFICATE-----\n";
const char kUntrustedKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg5mPAtVUst8VOUGQ8\n"
    "2v4GKWtIzEP9oETVhHwB+XNyfB+hRANCAARD/TFxxXa5+TY5SEaPI8+idiFUTWPT\n"
    "uCKkg7UIT/8t1zO1GiZdY+hzKDYJ0NEI4ArPMWCy1nsByetihketSD+l\n"
    "-----END PRIVATE KEY-----\n";

// A redirect to https is followed with the certificate checked: one nobody vouches for ends the request
// with the reason, instead of a page from whoever holds the address.
TEST_F(CookieAndRedirectTest, AnHttpsHopWithAnUntrustedCertificateFailsWithTheReason) {
    QSslServer tls;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(QByteArray(kUntrustedCertificate)));
    configuration.setPrivateKey(QSslKey(QByteArray(kUntrustedKey), QSsl::Ec));
    tls.setSslConfiguration(configuration);
    auto secretsServed = std::make_shared<int>(0);
    QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, &tls, [&tls, secretsServed] {
        while (QTcpSocket* socket = tls.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, secretsServed] {
                ++*secretsServed;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
            });
        }
    });
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));
    server_.route("/go",
                  redirect(QStringLiteral("https://127.0.0.1:%1/there").arg(tls.serverPort()).toUtf8()));
    const FetchResult result = fetchNow(fetcher_, url("/go"));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_TRUE(result.reason.contains(QStringLiteral("证书"))) << result.reason.toStdString();
    EXPECT_EQ(*secretsServed, 0);
}

}  // namespace
