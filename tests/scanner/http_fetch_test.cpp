// The HTTP routine against a registrar on 127.0.0.1: what goes on the wire, what comes back, time limits,
// cookies, proxy and credentials.
#include <gtest/gtest.h>

#include <QTimer>
#include <memory>
#include <optional>

#include "local_http_server.h"
#include "platform/app_paths.h"
#include "platform/cookie_jar_file.h"
#include "scanner/http_fetch.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using qg::scanner::HttpFetcher;
using qg::testing::HttpReply;
using qg::testing::LocalHttpServer;
using qg::testing::RecordedRequest;
using qg::testing::waitFor;

// Aborts a fetch that still waits long after every limit of a test: a fault then fails the test (the fetch
// counts as interrupted) instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(HttpFetcher& fetcher) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &fetcher, [&fetcher, fired = fired_] {
            *fired = true;
            fetcher.abort();
        });
        timer_.start(20s);
    }
    bool fired() const { return *fired_; }

private:
    QTimer timer_;
    std::shared_ptr<bool> fired_ = std::make_shared<bool>(false);
};

class HttpFetchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.start()); }

    QString url(const char* pathAndQuery) const {
        return server_.baseUrl() + QString::fromUtf8(pathAndQuery);
    }

    // The names of the request's headers, in the order they arrived.
    static QList<QByteArray> headerNames(const RecordedRequest& request) {
        QList<QByteArray> names;
        for (const auto& header : request.headers) {
            names.append(header.first.toLower());
        }
        return names;
    }

    qg::testing::TempHome home_;
    LocalHttpServer server_;
    HttpFetcher fetcher_;
};

TEST_F(HttpFetchTest, GetSendsThePathAsWrittenAndTheThreeHeadersInOrder) {
    server_.route("/domain/search.php", LocalHttpServer::html("<p>answer</p>"));
    const QString query = url(
        "/domain/"
        "search.php?checkAvail2=1&domainToCheck=abc&tld%5B%5D=com&tld%5B%5D=net&image12.x=6&image12.y=13");
    QByteArray headers;
    EXPECT_EQ(fetcher_.HttpFetch(query, {}, {}, {}, {}, {}, {}, 0, &headers), QByteArray("<p>answer</p>"));

    ASSERT_EQ(server_.requests().size(), 1);
    const RecordedRequest request = server_.requests().first();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.target,
              QByteArray("/domain/search.php?checkAvail2=1&domainToCheck=abc&tld%5B%5D=com&tld%5B%5D=net"
                         "&image12.x=6&image12.y=13"));
    EXPECT_EQ(request.header("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
    EXPECT_EQ(
        request.header("Accept"),
        QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
                   "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*"));
    EXPECT_EQ(request.header("Referer"), query.toUtf8());
    EXPECT_EQ(request.header("Accept-Language"), QByteArray("zh-cn"));
    const QList<QByteArray> names = headerNames(request);
    const qsizetype accept = names.indexOf("accept");
    EXPECT_LT(accept, names.indexOf("referer"));
    EXPECT_LT(names.indexOf("referer"), names.indexOf("accept-language"));
    EXPECT_EQ(names.count("accept"), 1);
    EXPECT_FALSE(names.contains("cookie"));

    EXPECT_TRUE(headers.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(headers.contains("\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(headers.endsWith("\r\n\r\n"));
}

TEST_F(HttpFetchTest, ExtraHeadersComeFirstAndAreNotDoubled) {
    server_.route("/x", LocalHttpServer::text("ok"));
    fetcher_.HttpFetch(url("/x"), QStringLiteral("get"), {}, {}, {},
                       QStringLiteral("X-First: 1\r\naccept: text/html\r\n"));
    ASSERT_EQ(server_.requests().size(), 1);
    const RecordedRequest request = server_.requests().first();
    const QList<QByteArray> names = headerNames(request);
    EXPECT_EQ(names.count("accept"), 1);
    EXPECT_EQ(request.header("Accept"), QByteArray("text/html"));
    EXPECT_LT(names.indexOf("x-first"), names.indexOf("accept"));
    EXPECT_LT(names.indexOf("accept"), names.indexOf("referer"));
    EXPECT_LT(names.indexOf("referer"), names.indexOf("accept-language"));
}

TEST_F(HttpFetchTest, PostWithDataSendsFormTypeLengthAndBody) {
    server_.route("/form", LocalHttpServer::text("posted"));
    EXPECT_EQ(
        fetcher_.HttpFetch(url("/form"), QStringLiteral("pOsT"), {}, {}, {}, {}, QByteArray("a=1&b=%E4")),
        QByteArray("posted"));
    ASSERT_EQ(server_.requests().size(), 1);
    const RecordedRequest request = server_.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.header("Content-Length"), QByteArray("9"));
    EXPECT_EQ(request.body, QByteArray("a=1&b=%E4"));
}

TEST_F(HttpFetchTest, PostKeepsTheCallersContentType) {
    server_.route("/form", LocalHttpServer::text("posted"));
    fetcher_.HttpFetch(url("/form"), QStringLiteral("POST"), {}, {}, {},
                       QStringLiteral("content-type: text/plain\r\n"), QByteArray("xyz"));
    ASSERT_EQ(server_.requests().size(), 1);
    const QList<QByteArray> names = headerNames(server_.requests().first());
    EXPECT_EQ(names.count("content-type"), 1);
    EXPECT_EQ(server_.requests().first().header("Content-Type"), QByteArray("text/plain"));
}

TEST_F(HttpFetchTest, PostWithoutDataSendsNoTypeNoLengthAndNoBody) {
    server_.route("/form", LocalHttpServer::text("posted"));
    EXPECT_EQ(fetcher_.HttpFetch(url("/form"), QStringLiteral("POST")), QByteArray("posted"));
    ASSERT_EQ(server_.requests().size(), 1);
    const RecordedRequest request = server_.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    const QList<QByteArray> names = headerNames(request);
    EXPECT_FALSE(names.contains("content-type"));
    EXPECT_FALSE(names.contains("content-length"))
        << "Content-Length: " << request.header("Content-Length").constData();
    EXPECT_TRUE(request.body.isEmpty());
}

class OtherMethodTest : public HttpFetchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherMethodTest, FailsWithoutSendingAnything) {
    server_.route("/x", LocalHttpServer::text("ok"));
    server_.route("/after", LocalHttpServer::text("after"));
    EXPECT_TRUE(fetcher_.HttpFetch(url("/x"), QString::fromUtf8(GetParam())).isEmpty());
    // A request sent afterwards and answered: anything the refused call had sent would be logged before it.
    EXPECT_EQ(fetcher_.HttpFetch(url("/after")), QByteArray("after"));
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().path(), QByteArray("/after"));
}

INSTANTIATE_TEST_SUITE_P(Methods, OtherMethodTest, ::testing::Values("PUT", "put", "Delete", "HEAD", "GET "));

TEST_F(HttpFetchTest, ErrorPagesAreBodiesLikeAnyOther) {
    HttpReply missing = LocalHttpServer::text("no such page");
    missing.status = 404;
    missing.reason = "Not Found";
    server_.route("/gone", missing);
    QByteArray headers;
    EXPECT_EQ(fetcher_.HttpFetch(url("/gone"), {}, {}, {}, {}, {}, {}, 0, &headers),
              QByteArray("no such page"));
    EXPECT_TRUE(headers.startsWith("HTTP/1.1 404 Not Found\r\n"));
}

TEST_F(HttpFetchTest, NoServerGivesAnEmptyBody) {
    QByteArray headers = "stale";
    EXPECT_TRUE(
        fetcher_.HttpFetch(QStringLiteral("http://127.0.0.1:1/x"), {}, {}, {}, {}, {}, {}, 0, &headers)
            .isEmpty());
    EXPECT_TRUE(headers.isEmpty());
    EXPECT_FALSE(fetcher_.lastWasInterrupted());
}

TEST_F(HttpFetchTest, AHungRequestEndsAtTheTimeLimitAndTheNextOneWorks) {
    HttpReply hang;
    hang.hang = true;
    server_.route("/hang", hang);
    server_.route("/ok", LocalHttpServer::text("fine"));
    fetcher_.setDefaultTimeLimit(300ms);
    // Half-way through the limit the request is still awaited: the limit is not cut short.
    auto waitingHalfWay = std::make_shared<std::optional<bool>>();
    QTimer::singleShot(150ms, &fetcher_, [this, waitingHalfWay] { *waitingHalfWay = fetcher_.isBusy(); });
    const Watchdog watchdog(fetcher_);
    EXPECT_TRUE(fetcher_.HttpFetch(url("/hang")).isEmpty());
    EXPECT_FALSE(fetcher_.lastWasInterrupted()) << "ended by the watchdog, not by the time limit";
    EXPECT_FALSE(fetcher_.isBusy());
    ASSERT_TRUE(waitFor([&] { return waitingHalfWay->has_value(); }));
    EXPECT_TRUE(**waitingHalfWay) << "the wait ended before half its time limit";
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the request was left open";
    fetcher_.setDefaultTimeLimit(30s);
    EXPECT_EQ(fetcher_.HttpFetch(url("/ok")), QByteArray("fine"));
}

TEST_F(HttpFetchTest, ASlowReplyPastTheLimitArgumentCountsAsFailed) {
    HttpReply slow = LocalHttpServer::text("late");
    // The reply comes long after the one-second limit, so that even a busy machine ends the wait first;
    // the default limit would wait for it.
    slow.delayMs = 10000;
    server_.route("/slow", slow);
    fetcher_.setDefaultTimeLimit(60s);
    EXPECT_TRUE(fetcher_.HttpFetch(url("/slow"), {}, {}, {}, {}, {}, {}, 1).isEmpty());
    EXPECT_FALSE(fetcher_.lastWasInterrupted());
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the request was not given up";
}

TEST_F(HttpFetchTest, BusyWindowEventsDoNotStretchTheTimeLimit) {
    HttpReply hang;
    hang.hang = true;
    server_.route("/hang", hang);
    fetcher_.setDefaultTimeLimit(400ms);
    // Window messages arriving all the time, like a user moving the mouse.
    QTimer busy;
    auto ticksWhileWaiting = std::make_shared<int>(0);
    QObject::connect(&busy, &QTimer::timeout, &fetcher_, [this, ticksWhileWaiting] {
        if (fetcher_.isBusy()) {
            ++*ticksWhileWaiting;
        }
    });
    busy.start(5);
    const Watchdog watchdog(fetcher_);
    EXPECT_TRUE(fetcher_.HttpFetch(url("/hang")).isEmpty());
    EXPECT_FALSE(fetcher_.lastWasInterrupted()) << "the time limit was stretched until the watchdog";
    EXPECT_GT(*ticksWhileWaiting, 1) << "the window was not kept responsive while waiting";
}

TEST_F(HttpFetchTest, AnOversizedReplyCountsAsFailed) {
    server_.route("/huge", LocalHttpServer::text(QByteArray(17 * 1024 * 1024, 'x')));
    server_.route("/ok", LocalHttpServer::text("fine"));
    EXPECT_TRUE(fetcher_.HttpFetch(url("/huge")).isEmpty());
    EXPECT_FALSE(fetcher_.lastWasInterrupted());
    EXPECT_EQ(fetcher_.HttpFetch(url("/ok")), QByteArray("fine"));
}

TEST_F(HttpFetchTest, OnlyOneRequestAtATime) {
    HttpReply slow = LocalHttpServer::text("first");
    slow.delayMs = 300;  // the reply comes after the second call, made as soon as the first request arrived
    server_.route("/other", LocalHttpServer::text("second"));
    auto busy = std::make_shared<bool>(false);
    auto nested = std::make_shared<std::optional<QByteArray>>();
    server_.setFallback([this, slow, busy, nested](const RecordedRequest&) {
        QTimer::singleShot(0, &fetcher_, [this, busy, nested] {
            *busy = fetcher_.isBusy();
            *nested = fetcher_.HttpFetch(url("/other"));
        });
        return slow;
    });
    EXPECT_EQ(fetcher_.HttpFetch(url("/slow")), QByteArray("first"));
    ASSERT_TRUE(nested->has_value()) << "the second call was not made while the first waited";
    EXPECT_TRUE(*busy);
    EXPECT_TRUE(nested->value().isEmpty());
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().path(), QByteArray("/slow"));
}

TEST_F(HttpFetchTest, AbortEndsTheWaitAtOnce) {
    // Aborted once the request has arrived, while its reply is awaited.
    server_.setFallback([this](const RecordedRequest&) {
        QTimer::singleShot(0, &fetcher_, &HttpFetcher::abort);
        HttpReply hang;
        hang.hang = true;
        return hang;
    });
    const Watchdog watchdog(fetcher_);
    EXPECT_TRUE(fetcher_.HttpFetch(url("/hang")).isEmpty());
    EXPECT_FALSE(watchdog.fired()) << "abort() did not end the wait";
    EXPECT_TRUE(fetcher_.lastWasInterrupted());
    EXPECT_FALSE(fetcher_.isBusy());
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the request was left open";
}

TEST_F(HttpFetchTest, SetCookieLinesGoIntoTheSharedJar) {
    HttpReply reply = LocalHttpServer::html("cookies");
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"),
                                   QByteArray("sid=s1=x; Path=/; Expires=Wed, 01 Jan 2031 00:00:00 GMT")));
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("lang=zh")));
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("broken")));
    server_.route("/c", reply);
    fetcher_.HttpFetch(url("/c"));
    const QList<QNetworkCookie> jar = qg::platform::readCookieJar(qg::platform::sharedCookieJarPath());
    ASSERT_EQ(jar.size(), 2);
    EXPECT_EQ(jar.at(0).name(), QByteArray("sid"));
    EXPECT_EQ(jar.at(0).value(), QByteArray("s1=x"));
    EXPECT_EQ(jar.at(0).domain(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(jar.at(0).expirationDate().toSecsSinceEpoch(), 1924992000);
    EXPECT_EQ(jar.at(1).name(), QByteArray("lang"));
    EXPECT_TRUE(jar.at(1).isSessionCookie());

    // The jar's cookies are not sent back by the scanner's requests.
    fetcher_.HttpFetch(url("/c"));
    ASSERT_EQ(server_.requests().size(), 2);
    EXPECT_TRUE(server_.requests().at(1).header("Cookie").isEmpty());
}

TEST_F(HttpFetchTest, CookiesOfARedirectedReplyBelongToTheHostThatSetThem) {
    HttpReply moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.headers.append(qMakePair(QByteArray("Location"),
                                   QStringLiteral("http://localhost:%1/c").arg(server_.port()).toUtf8()));
    server_.route("/moved", moved);
    HttpReply reply = LocalHttpServer::html("cookies");
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=other")));
    server_.route("/c", reply);
    EXPECT_EQ(fetcher_.HttpFetch(url("/moved")), QByteArray("cookies"));
    const QList<QNetworkCookie> jar = qg::platform::readCookieJar(qg::platform::sharedCookieJarPath());
    ASSERT_EQ(jar.size(), 1);
    EXPECT_EQ(jar.at(0).domain(), QStringLiteral("localhost"));
}

TEST_F(HttpFetchTest, AProxyReceivesTheWholeAddress) {
    server_.setFallback([](const RecordedRequest&) { return LocalHttpServer::text("via proxy"); });
    EXPECT_EQ(fetcher_.HttpFetch(QStringLiteral("http://registrar.invalid:8080/domain/search.php?q=1"), {},
                                 QStringLiteral(" ") + server_.hostAndPort()),
              QByteArray("via proxy"));
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().target,
              QByteArray("http://registrar.invalid:8080/domain/search.php?q=1"));
}

TEST_F(HttpFetchTest, ABlankProxyMeansADirectConnection) {
    server_.route("/x", LocalHttpServer::text("direct"));
    EXPECT_EQ(fetcher_.HttpFetch(url("/x"), {}, QStringLiteral("   ")), QByteArray("direct"));
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().target, QByteArray("/x"));
}

TEST_F(HttpFetchTest, CredentialsAnswerTheServersChallenge) {
    server_.setFallback([](const RecordedRequest& request) {
        if (request.header("Authorization") == "Basic " + QByteArray("user:pw").toBase64()) {
            return LocalHttpServer::text("secret");
        }
        HttpReply challenge = LocalHttpServer::text("who are you");
        challenge.status = 401;
        challenge.reason = "Unauthorized";
        challenge.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"reg\"")));
        return challenge;
    });
    EXPECT_EQ(fetcher_.HttpFetch(url("/p"), {}, {}, QStringLiteral("user"), QStringLiteral("pw")),
              QByteArray("secret"));
    // Nothing is remembered for the next request, and without credentials the challenge page is the body.
    EXPECT_EQ(fetcher_.HttpFetch(url("/p")), QByteArray("who are you"));
}

}  // namespace
