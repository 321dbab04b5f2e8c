// The shell's bounded GET against a local server: whole bodies, failures, the time limit and the size limit;
// and the local server's own cookie pages.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTcpServer>
#include <algorithm>
#include <memory>

#include "local_http_server.h"
#include "platform/http_get.h"
#include "wait_for.h"

namespace qg::platform {
namespace {

// Each test gets its own local server and one network access manager for all its fetches, so
// cookies stored by one fetch are sent by the next.
class HttpGetTest : public ::testing::Test {
protected:
    // A server that cannot listen fails the test here, before any fetch is made.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Fetches url and waits for the answer (at most 10 s); an answer after that goes nowhere.
    std::optional<FetchResult> fetch(const QString& url, int timeoutMs,
                                     qint64 maxBytes = kDefaultFetchMaxBytes) {
        // The callback holds its own reference to the slot, so a write never lands in memory that
        // has gone.
        auto answer = std::make_shared<std::optional<FetchResult>>();
        // The request's context object. It dies when fetch returns, which keeps an answer arriving
        // after the wait from reaching the callback.
        QObject caller;
        fetchWhole(
            manager, QUrl(url), timeoutMs, &caller, [answer](const FetchResult& result) { *answer = result; },
            maxBytes);
        // The result of the wait is ignored. On a timeout the empty optional comes back, and the
        // test's ASSERT_TRUE(result) reports it.
        testing::waitFor([&] { return answer->has_value(); });
        return *answer;
    }

    // Declared before manager, so the manager and any reply it still holds are destroyed before
    // the server.
    testing::LocalHttpServer server;
    QNetworkAccessManager manager;
};

TEST_F(HttpGetTest, DeliversTheWholeBodyOfAnAnswer) {
    // Six bytes given with an explicit length, mixing bytes above 0x7F with a CR LF, so the body
    // must come back byte for byte, with no text decoding or line-ending change on the way.
    const QByteArray body("\xB8\xFC\xD0\xC2\r\n", 6);
    server.route("/1.txt", testing::LocalHttpServer::text(body));
    const auto result = fetch(server.baseUrl() + "/1.txt", 3000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, body);
}

// Nothing is routed at /missing, so the server answers 404. The result keeps that status but
// carries no body.
TEST_F(HttpGetTest, AnErrorStatusGivesNoBody) {
    const auto result = fetch(server.baseUrl() + "/missing", 3000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->status, 404);
    EXPECT_TRUE(result->body.isEmpty());
}

TEST_F(HttpGetTest, AnUnreachableHostFailsQuietly) {
    // A port is taken and freed again at once, so nothing listens on it and the connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto result = fetch(QStringLiteral("http://127.0.0.1:%1/tupian.html").arg(port), 3000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(result->body.isEmpty());
}

TEST_F(HttpGetTest, AServerThatNeverAnswersIsGivenUpAfterTheTimeLimit) {
    testing::HttpReply hang;
    hang.hang = true;
    server.route("/slow", hang);
    // A 300 ms limit against a route that never answers. Status 0 means no HTTP status was ever
    // received, and a hang-up count of 1 shows the connection was closed rather than left open.
    const auto result = fetch(server.baseUrl() + "/slow", 300);
    ASSERT_TRUE(result) << "the callback never ran";
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->status, 0);
    EXPECT_TRUE(testing::waitFor([this] { return server.hangUps() == 1; })) << "the request was left open";
}

TEST_F(HttpGetTest, ABodyOverTheSizeLimitIsRefused) {
    server.route("/big", testing::LocalHttpServer::text(QByteArray(5000, 'x')));
    // 5000 bytes against a limit of 1000: the whole body is refused, not cut down to the first
    // 1000 bytes.
    const auto result = fetch(server.baseUrl() + "/big", 3000, 1000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(result->body.isEmpty());
}

TEST_F(HttpGetTest, NoAnswerReachesACallerThatIsGone) {
    server.route("/late", testing::LocalHttpServer::text("late"));
    auto called = std::make_shared<bool>(false);
    auto finished = std::make_shared<bool>(false);
    // Only records that some reply ended. The manager is both sender and context, so the
    // connection lasts the whole test.
    QObject::connect(&manager, &QNetworkAccessManager::finished, &manager,
                     [finished](QNetworkReply*) { *finished = true; });
    {
        // The context is destroyed right after the call, before the event loop can deliver any
        // answer.
        auto context = std::make_unique<QObject>();
        fetchWhole(manager, QUrl(server.baseUrl() + "/late"), 3000, context.get(),
                   [called](const FetchResult&) { *called = true; });
    }
    // The manager reports the reply in the same emission that would run the callback.
    ASSERT_TRUE(testing::waitFor([&] { return *finished; })) << "the reply never finished";
    EXPECT_FALSE(*called);
}

// The local server's cookie pages, through a client with a cookie jar as the cookie tests use them.
TEST_F(HttpGetTest, TheServersCookiePagesSetEchoAndCanBeReplaced) {
    // The set page stores sid and lang, then redirects to /cookies, which lists the cookies it
    // received as JSON. Status 200 shows the redirect was followed.
    const auto set = fetch(server.baseUrl() + "/cookies/set?sid=s1&lang=zh", 3000);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200) << "the redirect to /cookies was not followed";
    EXPECT_EQ(QJsonDocument::fromJson(set->body).object().value("cookies").toObject(),
              (QJsonObject{{"sid", "s1"}, {"lang", "zh"}}));

    const auto echo = fetch(server.baseUrl() + "/cookies/echo", 3000);
    ASSERT_TRUE(echo);
    QList<QByteArray> sent;
    // The echo page returns the Cookie header as sent. It is split on ';' and trimmed, then
    // sorted, because the test does not fix the order of cookies in the header.
    for (const QByteArray& cookie : echo->body.split(';')) {
        sent.append(cookie.trimmed());
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QList<QByteArray>{"lang=zh", "sid=s1"}));

    ASSERT_TRUE(fetch(server.baseUrl() + "/cookies/set-httponly?token=t1", 3000));
    // The jar is keyed by cookie name, so each name can be checked on its own.
    QHash<QByteArray, QNetworkCookie> jar;
    for (const QNetworkCookie& cookie : manager.cookieJar()->cookiesForUrl(QUrl(server.baseUrl() + "/"))) {
        jar.insert(cookie.name(), cookie);
    }
    ASSERT_TRUE(jar.contains("token"));
    // token came from the HttpOnly page with path "/"; sid came from the plain set page and must
    // stay readable by scripts.
    EXPECT_TRUE(jar.value("token").isHttpOnly());
    EXPECT_EQ(jar.value("token").path(), QStringLiteral("/"));
    EXPECT_FALSE(jar.value("sid").isHttpOnly());

    // A test's own route replaces the server's built-in echo page.
    server.route("/cookies/echo", testing::LocalHttpServer::text("a test's own page"));
    const auto replaced = fetch(server.baseUrl() + "/cookies/echo", 3000);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->body, QByteArray("a test's own page"));
}

}  // namespace
}  // namespace qg::platform
