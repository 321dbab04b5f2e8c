// The HTTP routine against a registrar on 127.0.0.1: what goes on the wire, what comes back, time limits,
// failures, cookies along redirects, kept connections, proxy and credentials.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "fetch_now.h"
#include "local_http_server.h"
#include "platform/app_paths.h"
#include "platform/cookie_jar_file.h"
#include "scanned_registrar.h"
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
using qg::testing::RecordedRequest;
using qg::testing::waitFor;

FetchRequest get(const QString& url) {
    FetchRequest request;
    request.url = url;
    return request;
}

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

    // The body of one request made to its end (empty when it failed); the whole result is in last_.
    QByteArray fetchBody(const QString& url, const QString& method = {}, const QString& proxy = {},
                         const QString& userName = {}, const QString& password = {},
                         const QString& extraHeaders = {}, const QByteArray& postData = {},
                         int timeLimitSeconds = 0) {
        last_ = fetchNow(fetcher_,
                         {url, method, proxy, userName, password, extraHeaders, postData, timeLimitSeconds});
        return last_.body;
    }

    qg::testing::TempHome home_;
    LocalHttpServer server_;
    HttpFetcher fetcher_;
    FetchResult last_;
};

TEST_F(HttpFetchTest, GetSendsThePathAsWrittenAndTheThreeHeadersInOrder) {
    server_.route("/domain/search.php", LocalHttpServer::html("<p>answer</p>"));
    const QString query = url(
        "/domain/"
        "search.php?checkAvail2=1&domainToCheck=abc&tld%5B%5D=com&tld%5B%5D=net&image12.x=6&image12.y=13");
    EXPECT_EQ(fetchBody(query), QByteArray("<p>answer</p>"));
    const QByteArray headers = last_.headers;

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
    fetchBody(url("/x"), QStringLiteral("get"), {}, {}, {},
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
    EXPECT_EQ(fetchBody(url("/form"), QStringLiteral("pOsT"), {}, {}, {}, {}, QByteArray("a=1&b=%E4")),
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
    fetchBody(url("/form"), QStringLiteral("POST"), {}, {}, {},
              QStringLiteral("content-type: text/plain\r\n"), QByteArray("xyz"));
    ASSERT_EQ(server_.requests().size(), 1);
    const QList<QByteArray> names = headerNames(server_.requests().first());
    EXPECT_EQ(names.count("content-type"), 1);
    EXPECT_EQ(server_.requests().first().header("Content-Type"), QByteArray("text/plain"));
}

// Without a length a server cannot tell where an empty POST ends and waits for its body.
TEST_F(HttpFetchTest, PostWithoutDataSendsNoTypeAndALengthOfNothing) {
    server_.route("/form", LocalHttpServer::text("posted"));
    EXPECT_EQ(fetchBody(url("/form"), QStringLiteral("POST")), QByteArray("posted"));
    ASSERT_EQ(server_.requests().size(), 1);
    const RecordedRequest request = server_.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    const QList<QByteArray> names = headerNames(request);
    EXPECT_FALSE(names.contains("content-type"));
    EXPECT_EQ(names.count("content-length"), 1);
    EXPECT_EQ(request.header("Content-Length"), QByteArray("0"));
    EXPECT_TRUE(request.body.isEmpty());
}

class OtherMethodTest : public HttpFetchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherMethodTest, FailsWithoutSendingAnything) {
    server_.route("/x", LocalHttpServer::text("ok"));
    server_.route("/after", LocalHttpServer::text("after"));
    EXPECT_TRUE(fetchBody(url("/x"), QString::fromUtf8(GetParam())).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::NotSent);
    EXPECT_TRUE(last_.reason.contains(QString::fromUtf8(GetParam()))) << last_.reason.toStdString();
    // A request sent afterwards and answered: anything the refused call had sent would be logged before it.
    EXPECT_EQ(fetchBody(url("/after")), QByteArray("after"));
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().path(), QByteArray("/after"));
}

INSTANTIATE_TEST_SUITE_P(Methods, OtherMethodTest, ::testing::Values("PUT", "put", "Delete", "HEAD", "GET "));

TEST_F(HttpFetchTest, ErrorPagesAreBodiesLikeAnyOther) {
    HttpReply missing = LocalHttpServer::text("no such page");
    missing.status = 404;
    missing.reason = "Not Found";
    server_.route("/gone", missing);
    EXPECT_EQ(fetchBody(url("/gone")), QByteArray("no such page"));
    EXPECT_TRUE(last_.ok());
    EXPECT_TRUE(last_.headers.startsWith("HTTP/1.1 404 Not Found\r\n"));
}

TEST_F(HttpFetchTest, NoServerIsARefusedConnectionWithItsReason) {
    EXPECT_TRUE(fetchBody(QStringLiteral("http://127.0.0.1:1/x")).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::Refused);
    EXPECT_TRUE(last_.headers.isEmpty());
    EXPECT_TRUE(last_.reason.contains(QStringLiteral("127.0.0.1:1"))) << last_.reason.toStdString();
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
    EXPECT_TRUE(fetchBody(url("/hang")).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::TimedOut);
    EXPECT_FALSE(fetcher_.isBusy());
    ASSERT_TRUE(waitFor([&] { return waitingHalfWay->has_value(); }));
    EXPECT_TRUE(**waitingHalfWay) << "the wait ended before half its time limit";
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the request was left open";
    fetcher_.setDefaultTimeLimit(30s);
    EXPECT_EQ(fetchBody(url("/ok")), QByteArray("fine"));
}

// The limit argument holds for its own request alone: not for the one after it, nor shortened or stretched by
// the one before it.
TEST_F(HttpFetchTest, ASlowReplyPastTheLimitArgumentCountsAsFailed) {
    HttpReply slow = LocalHttpServer::text("late");
    // The reply comes long after the one-second limit, so that even a busy machine ends the wait first;
    // the default limit would wait for it.
    slow.delayMs = 10000;
    server_.route("/slow", slow);
    HttpReply later = LocalHttpServer::text("later");
    later.delayMs = 1500;
    server_.route("/later", later);
    HttpReply awaited = LocalHttpServer::text("fine");
    awaited.delayMs = 300;  // waited for, under the long default limit
    server_.route("/ok", awaited);
    fetcher_.setDefaultTimeLimit(60s);
    EXPECT_EQ(fetchBody(url("/ok")), QByteArray("fine"));
    EXPECT_TRUE(fetchBody(url("/slow"), {}, {}, {}, {}, {}, {}, 1).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::TimedOut);
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the request was not given up";
    EXPECT_EQ(fetchBody(url("/later")), QByteArray("later")) << last_.reason.toStdString();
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
    EXPECT_TRUE(fetchBody(url("/hang")).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::TimedOut);
    EXPECT_GT(*ticksWhileWaiting, 1) << "the window was not kept responsive while waiting";
}

TEST_F(HttpFetchTest, AnOversizedReplyFailsAsTooLargeAndTheNextOneWorks) {
    server_.route("/huge", LocalHttpServer::text(QByteArray(20 * 1024 * 1024, 'x')));
    server_.route("/ok", LocalHttpServer::text("fine"));
    EXPECT_TRUE(fetchBody(url("/huge")).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::TooLarge);
    EXPECT_TRUE(last_.reason.contains(QStringLiteral("16 MiB"))) << last_.reason.toStdString();
    EXPECT_EQ(fetchBody(url("/ok")), QByteArray("fine"));
}

TEST_F(HttpFetchTest, OnlyOneRequestAtATime) {
    HttpReply slow = LocalHttpServer::text("first");
    slow.delayMs = 300;  // the reply comes after the second call, made as soon as the first request arrived
    server_.route("/other", LocalHttpServer::text("second"));
    auto secondStarted = std::make_shared<std::optional<bool>>();
    server_.setFallback([this, slow, secondStarted](const RecordedRequest&) {
        QTimer::singleShot(0, &fetcher_,
                           [this, secondStarted] { *secondStarted = fetcher_.fetch(get(url("/other"))); });
        return slow;
    });
    EXPECT_EQ(fetchBody(url("/slow")), QByteArray("first"));
    ASSERT_TRUE(secondStarted->has_value()) << "the second call was not made while the first waited";
    EXPECT_FALSE(**secondStarted);
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().path(), QByteArray("/slow"));
}

TEST_F(HttpFetchTest, AbortEndsTheRequestAtOnce) {
    // Aborted once the request has arrived, while its reply is awaited.
    server_.setFallback([this](const RecordedRequest&) {
        QTimer::singleShot(0, &fetcher_, &HttpFetcher::abort);
        HttpReply hang;
        hang.hang = true;
        return hang;
    });
    EXPECT_TRUE(fetchBody(url("/hang")).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::Aborted);
    EXPECT_FALSE(fetcher_.isBusy());
    EXPECT_TRUE(waitFor([this] { return server_.hangUps() == 1; })) << "the request was left open";
}

// Requests whose target must go out byte for byte as written: escapes kept, nothing decoded.
TEST_F(HttpFetchTest, TheTargetGoesOutAsWritten) {
    server_.setFallback([](const RecordedRequest&) { return LocalHttpServer::text("ok"); });
    const struct {
        const char* written;
        QByteArray onTheWire;
    } cases[] = {
        {"/q?name=%41", "/q?name=%41"},
        {"/q?name=a-b&x=%2F%7e", "/q?name=a-b&x=%2F%7e"},
        {"/q?name=中文", "/q?name=%E4%B8%AD%E6%96%87"},
        {"/q?name=a b#fragment", "/q?name=a%20b"},
        {"/%zz?p=100%", "/%25zz?p=100%25"},
    };
    for (const auto& [written, onTheWire] : cases) {
        server_.clearRequests();
        EXPECT_EQ(fetchBody(server_.baseUrl() + QString::fromUtf8(written)), QByteArray("ok")) << written;
        ASSERT_EQ(server_.requests().size(), 1) << written;
        EXPECT_EQ(server_.requests().first().target, onTheWire) << written;
    }
}

TEST_F(HttpFetchTest, SetCookieLinesGoIntoTheSharedJar) {
    HttpReply reply = LocalHttpServer::html("cookies");
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"),
                                   QByteArray("sid=s1=x; Path=/; Expires=Wed, 01 Jan 2031 00:00:00 GMT")));
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("lang=zh")));
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("broken")));
    server_.route("/c", reply);
    fetchBody(url("/c"));
    const QList<QNetworkCookie> jar = qg::platform::readCookieJar(qg::platform::sharedCookieJarPath());
    ASSERT_EQ(jar.size(), 2);
    EXPECT_EQ(jar.at(0).name(), QByteArray("sid"));
    EXPECT_EQ(jar.at(0).value(), QByteArray("s1=x"));
    EXPECT_EQ(jar.at(0).domain(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(jar.at(0).expirationDate().toSecsSinceEpoch(), 1924992000);
    EXPECT_EQ(jar.at(1).name(), QByteArray("lang"));
    EXPECT_TRUE(jar.at(1).isSessionCookie());

    // The next request carries them back to their host.
    fetchBody(url("/c"));
    ASSERT_EQ(server_.requests().size(), 2);
    QList<QByteArray> sent = server_.requests().at(1).header("Cookie").split(';');
    for (QByteArray& cookie : sent) {
        cookie = cookie.trimmed();
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QList<QByteArray>{"lang=zh", "sid=s1=x"}));
}

// One fetcher asks one request after another, as a scan does: nothing of a request carries over into the
// next one (its headers, method, body, credentials), and the jar counts as it is at each request, also when
// another program changed it in between.
TEST_F(HttpFetchTest, EachRequestOfOneFetcherGoesOutAsItsOwn) {
    server_.setFallback([](const RecordedRequest&) { return LocalHttpServer::text("ok"); });
    const QString jar = qg::platform::sharedCookieJarPath();
    const auto cookie = [](const char* name, const char* value) {
        QNetworkCookie made{QByteArray(name), QByteArray(value)};
        made.setDomain(QStringLiteral("127.0.0.1"));
        made.setPath(QStringLiteral("/"));
        return made;
    };
    struct Step {
        const char* target;
        const char* method;
        const char* extraHeaders;
        QByteArray postData;
        const char* userName;
        bool changeJar;                   // before the request, by another program
        QList<QNetworkCookie> jarBefore;  // what it writes; empty: it removes the jar
        const char* cookieSent;
    };
    const Step steps[] = {
        {"/a?n=1", "", "", {}, "", true, {cookie("first", "1")}, "first=1"},
        {"/b?n=2", "GET", "X-Two: 2\r\n", {}, "", true, {cookie("second", "2")}, "second=2"},
        {"/c", "POST", "", "k=v", "", false, {}, "second=2"},
        {"/d?n=4", "", "", {}, "user", true, {}, ""},
        {"/e?n=5", "", "X-Two: 2\r\n", {}, "", true, {cookie("third", "3")}, "third=3"},
        {"/f?n=6", "", "", {}, "", false, {}, "third=3"},
        {"/g?n=7", "", "", {}, "", true, {}, ""},
    };
    for (const Step& step : steps) {
        if (step.changeJar && step.jarBefore.isEmpty()) {
            QFile::remove(jar);
        } else if (step.changeJar) {
            ASSERT_TRUE(qg::platform::writeCookieJar(jar, step.jarBefore));
        }
        server_.clearRequests();
        EXPECT_EQ(fetchBody(url(step.target), QString::fromLatin1(step.method), {},
                            QString::fromLatin1(step.userName), {}, QString::fromLatin1(step.extraHeaders),
                            step.postData),
                  QByteArray("ok"))
            << step.target;
        ASSERT_EQ(server_.requests().size(), 1) << step.target;
        const RecordedRequest request = server_.requests().first();
        const bool post = qstrcmp(step.method, "POST") == 0;
        EXPECT_EQ(request.method, post ? QByteArray("POST") : QByteArray("GET")) << step.target;
        EXPECT_EQ(request.target, QByteArray(step.target));
        EXPECT_EQ(request.header("Referer"), url(step.target).toUtf8()) << step.target;
        EXPECT_EQ(request.header("X-Two"), QByteArray(*step.extraHeaders ? "2" : "")) << step.target;
        EXPECT_EQ(request.body, step.postData) << step.target;
        EXPECT_EQ(request.header("Content-Type").isEmpty(), !post) << step.target;
        EXPECT_EQ(request.header("Authorization"), QByteArray()) << step.target;
        EXPECT_EQ(request.header("Cookie"), QByteArray(step.cookieSent)) << step.target;
        const QList<QByteArray> names = headerNames(request);
        EXPECT_EQ(names.count("user-agent"), 1) << step.target;
        EXPECT_EQ(names.count("accept-encoding"), 1) << step.target;
        EXPECT_EQ(names.count("referer"), 1) << step.target;
    }
}

TEST_F(HttpFetchTest, EveryHopOfARedirectChainGivesItsCookiesUnderItsOwnHost) {
    // 127.0.0.1/first → localhost/second → localhost/last (relative), each setting one cookie.
    const QByteArray other = QStringLiteral("http://localhost:%1").arg(server_.port()).toUtf8();
    auto hop = [](const QByteArray& location, const QByteArray& cookie) {
        HttpReply moved;
        moved.status = 302;
        moved.reason = "Found";
        moved.headers.append({QByteArray("Location"), location});
        moved.headers.append({QByteArray("Set-Cookie"), cookie});
        return moved;
    };
    server_.route("/first", hop(other + "/second", "one=1; Path=/"));
    server_.route("/second", hop("last", "two=2"));
    HttpReply last = LocalHttpServer::html("arrived");
    last.headers.append({QByteArray("Set-Cookie"), QByteArray("three=3")});
    server_.route("/last", last);

    EXPECT_EQ(fetchBody(url("/first")), QByteArray("arrived"));
    EXPECT_TRUE(last_.headers.startsWith("HTTP/1.1 200 OK\r\n"));
    ASSERT_EQ(server_.requests().size(), 3);
    EXPECT_EQ(server_.requests().at(2).header("Host"), other.mid(7));
    const QList<QNetworkCookie> jar = qg::platform::readCookieJar(qg::platform::sharedCookieJarPath());
    QStringList stored;
    for (const QNetworkCookie& cookie : jar) {
        stored.append(QString::fromUtf8(cookie.name()) + u'@' + cookie.domain());
    }
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"one@127.0.0.1", "three@localhost", "two@localhost"}));
}

TEST_F(HttpFetchTest, ARedirectLoopEndsAsAFailure) {
    HttpReply loop;
    loop.status = 302;
    loop.reason = "Found";
    loop.headers.append({QByteArray("Location"), QByteArray("/loop")});
    server_.route("/loop", loop);
    EXPECT_TRUE(fetchBody(url("/loop")).isEmpty());
    EXPECT_EQ(last_.failure, FetchFailure::Unreadable);
    EXPECT_EQ(server_.requests().size(), 11);
}

TEST_F(HttpFetchTest, AKeptConnectionCarriesTheNextRequestsButNoCredentials) {
    qg::testing::KeepAliveRegistrar registrar;
    ASSERT_TRUE(registrar.start());
    const QString base = QStringLiteral("http://") + registrar.hostAndPort();
    for (const char* name : {"one1", "one2", "one3"}) {
        EXPECT_TRUE(fetchBody(base + QStringLiteral("/q?domainToCheck=") + QLatin1String(name))
                        .contains(QByteArray(name) + ".com"));
    }
    EXPECT_EQ(registrar.connections(), 1);

    // The server closes the idle connection: the next request still gets its answer, on a new one.
    registrar.closeConnections();
    EXPECT_TRUE(fetchBody(base + QStringLiteral("/q?domainToCheck=one4")).contains("one4.com"));
    EXPECT_EQ(registrar.connections(), 2);

    // A request that carried credentials leaves no connection behind for the next one.
    registrar.setHandler([](const RecordedRequest&) {
        HttpReply challenge = LocalHttpServer::text("who are you");
        challenge.status = 401;
        challenge.reason = "Unauthorized";
        challenge.headers.append({QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"reg\"")});
        return challenge;
    });
    fetchBody(base + QStringLiteral("/p"), {}, {}, QStringLiteral("user"), QStringLiteral("pw"));
    const int afterCredentials = registrar.connections();
    registrar.setHandler(nullptr);
    EXPECT_TRUE(fetchBody(base + QStringLiteral("/q?domainToCheck=one5")).contains("one5.com"));
    EXPECT_EQ(registrar.connections(), afterCredentials + 1);
}

// The proxy argument alone decides: the environment's hosts to reach without a proxy do not count, and the
// next request without one goes direct.
TEST_F(HttpFetchTest, AProxyReceivesTheWholeAddress) {
    server_.setFallback([](const RecordedRequest&) { return LocalHttpServer::text("via proxy"); });
    const QByteArray environmentHad = qgetenv("no_proxy");
    qputenv("no_proxy", "*");
    EXPECT_EQ(fetchBody(QStringLiteral("http://registrar.invalid:8080/domain/search.php?q=1"), {},
                        QStringLiteral(" ") + server_.hostAndPort()),
              QByteArray("via proxy"));
    if (environmentHad.isNull()) {
        qunsetenv("no_proxy");
    } else {
        qputenv("no_proxy", environmentHad);
    }
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().target,
              QByteArray("http://registrar.invalid:8080/domain/search.php?q=1"));

    server_.clearRequests();
    fetchBody(url("/x"));
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().first().target, QByteArray("/x"));
}

TEST_F(HttpFetchTest, ABlankProxyMeansADirectConnection) {
    server_.route("/x", LocalHttpServer::text("direct"));
    EXPECT_EQ(fetchBody(url("/x"), {}, QStringLiteral("   ")), QByteArray("direct"));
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
    EXPECT_EQ(fetchBody(url("/p"), {}, {}, QStringLiteral("user"), QStringLiteral("pw")),
              QByteArray("secret"));
    // Nothing is remembered for the next request, and without credentials the challenge page is the body.
    EXPECT_EQ(fetchBody(url("/p")), QByteArray("who are you"));
}

}  // namespace
