// Several requests at once: answers that arrive out of order keep the list's order, a server's "too many
// requests" slows the host down instead of failing names, a pause lets the requests under way end; and the
// RDAP way of asking against an https server whose certificate authority the test made.
#include <gtest/gtest.h>

#include <QHash>
#include <QTimer>

#include "local_http_server.h"
#include "rdap_test_server.h"
#include "scanned_registrar.h"
#include "scanner/http_fetch.h"
#include "scanner/scan_control.h"
#include "scanner/scan_runner.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

using namespace qg::scanner;
using qg::testing::HttpReply;
using qg::testing::LocalHttpServer;
using qg::testing::RecordedRequest;

QString numberedNames(int count) {
    QString names;
    for (int i = 1; i <= count; ++i) {
        names += QStringLiteral("n%1\r\n").arg(i);
    }
    return names;
}

class ParallelScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start());
        input_.registrarHost = server_.hostAndPort();
        input_.parallel = 4;
        QObject::connect(&loop_, &ScanLoop::rowsFound, &loop_,
                         [this](const QList<ScanRow>& rows) { rows_.append(rows); });
        QObject::connect(&loop_, &ScanLoop::answeredUpTo, &loop_, [this](int line) {
            // The freed request has been given to the next name before the answer is shown.
            mostAtOnce_ = std::max(mostAtOnce_, loop_.requestsUnderWay());
            // Lines are reported strictly upward, even when later names are answered first.
            EXPECT_GT(line, answeredUpTo_);
            // The last row received must belong to the line just reported. A line with no rows yet
            // would fail here, so every answered line is expected to have sent its rows already.
            EXPECT_EQ(rows_.isEmpty() ? 0 : rows_.last().line, line)
                << "the rows come before the line is done";
            answeredUpTo_ = line;
        });
        QObject::connect(&loop_, &ScanLoop::backingOff, &loop_, [this] { ++backOffs_; });
        QObject::connect(&loop_, &ScanLoop::ended, &loop_, [this](ScanEnd how) { ends_.append(how); });
    }

    void run(const QString& text) {
        input_.names.setText(text);
        // Counting the ends seen so far lets run be called twice in one test and still wait for
        // the new end only.
        const qsizetype endsBefore = ends_.size();
        answeredUpTo_ = 0;
        ASSERT_TRUE(loop_.start(input_));
        // The wait allows up to 60000 ms, because several tests add delays or repeated refusals to
        // each answer.
        ASSERT_TRUE(qg::testing::waitFor([&] { return ends_.size() > endsBefore; }, 60000));
        EXPECT_FALSE(control_.isRunning());
        // A finished scan must leave no request open, whether it completed, paused or stopped.
        EXPECT_EQ(loop_.requestsUnderWay(), 0);
    }

    // Counts the requests the server received per name, so a name sent twice shows up as a value
    // of 2.
    QHash<QString, int> timesAsked() const {
        QHash<QString, int> times;
        for (const RecordedRequest& request : server_.requests()) {
            ++times[qg::testing::askedName(request.target)];
        }
        return times;
    }

    qg::testing::TempHome home_;
    LocalHttpServer server_;
    // Only com is ticked, so each registrar request carries a single top-level domain.
    ScanInput input_{{}, {QStringLiteral("com")}, {}};
    ScanControl control_;
    HttpFetcher fetcher_;
    ScanLoop loop_{control_, fetcher_};
    QList<ScanRow> rows_;
    QList<ScanEnd> ends_;
    int answeredUpTo_ = 0;
    int mostAtOnce_ = 0;
    int backOffs_ = 0;
};

TEST_F(ParallelScanTest, AnswersArrivingOutOfOrderKeepTheListsOrder) {
    // Each name is answered later than the one after it.
    server_.setFallback([](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        HttpReply reply = qg::testing::registrarPage(name);
        // The delay falls as the number rises: n1 waits (13 - 1) * 20 = 240 ms and n12 waits 20
        // ms. With four slots, each later name finishes before the ones asked ahead of it.
        reply.delayMs = (13 - name.mid(1).toInt()) * 20;
        return reply;
    });
    run(numberedNames(12) + QStringLiteral("\r\nthree\r\n"));
    // The most requests seen at once equals the parallel setting of 4 from SetUp.
    EXPECT_EQ(mostAtOnce_, 4);
    ASSERT_EQ(rows_.size(), 15);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(rows_.at(i).line, i + 1);
        EXPECT_EQ(rows_.at(i).domain, QStringLiteral("n%1.com").arg(i + 1));
    }
    EXPECT_EQ(rows_.at(12).line, 14);
    EXPECT_EQ(rows_.at(14).domain, QStringLiteral("three.cn"));
    const QHash<QString, int> times = timesAsked();
    EXPECT_EQ(times.size(), 13);
    for (auto it = times.begin(); it != times.end(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Completed});
    // The server closes every connection after its answer: one per request, whichever slot asked.
    EXPECT_EQ(loop_.connectionsOpened(), 13);
}

TEST_F(ParallelScanTest, TooManyRequestsSlowsTheHostDownAndDoesNotFailTheName) {
    QHash<QString, int> seen;
    server_.setFallback([&seen](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        const int times = ++seen[name];
        // "busy" is refused only on its first try, while "flood" is refused every time. Both carry
        // a Retry-After of 0, so the waits stay short.
        if ((name == QLatin1String("busy") && times == 1) || name == QLatin1String("flood")) {
            HttpReply refused = LocalHttpServer::text("slow down");
            refused.status = 429;
            refused.reason = "Too Many Requests";
            refused.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("0")));
            return refused;
        }
        if (name == QLatin1String("nodate") && times == 1) {
            HttpReply refused = LocalHttpServer::text("slow down");
            refused.status = 429;
            refused.reason = "Too Many Requests";
            return refused;  // no Retry-After: the shortest wait of its own
        }
        return qg::testing::registrarPage(name);
    });
    // Two slots, so "flood" keeps being refused while the other names are still answered.
    input_.parallel = 2;
    run(QStringLiteral("a\r\nbusy\r\nflood\r\nb\r\n"));
    // A refusal without Retry-After, alone (refusals in a row would lengthen the wait).
    run(QStringLiteral("nodate\r\n"));
    ASSERT_EQ(rows_.size(), 5);
    const struct {
        const char* domain;
        const char* answer;
    } expected[] = {{"a.com", "已被注册"},
                    {"busy.com", "已被注册"},
                    {"flood", "查询失败"},
                    {"b.com", "已被注册"},
                    {"nodate.com", "已被注册"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows_.at(i).line, i < 4 ? i + 1 : 1);
        EXPECT_EQ(rows_.at(i).domain, QString::fromUtf8(expected[i].domain));
        EXPECT_EQ(rows_.at(i).answer, QString::fromUtf8(expected[i].answer));
    }
    // After giving up on "flood", the row keeps the bare name, and its note carries the last
    // status line.
    EXPECT_EQ(rows_.at(2).note, QStringLiteral("服务器回复 HTTP 429 Too Many Requests"));
    EXPECT_EQ(seen.value(QStringLiteral("busy")), 2);
    EXPECT_EQ(seen.value(QStringLiteral("nodate")), 2);
    // "flood" is asked 8 times and refused each time; the eighth refusal fails the name.
    EXPECT_EQ(seen.value(QStringLiteral("flood")), 8)
        << "a host that always refuses fails the name in the end";
    // The back-offs come to 9: one for busy, one for nodate, and seven for flood, one per refusal
    // except the last, which fails the name instead.
    EXPECT_EQ(backOffs_, 1 + 1 + 7);
}

TEST_F(ParallelScanTest, PauseLetsTheRequestsUnderWayEndAndTheNextScanGoesOnAfterThem) {
    server_.setFallback([this](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        if (name == QLatin1String("n6")) {
            // The pause is pressed from inside the server's handler, so it happens while n6 and up
            // to three other requests are under way.
            control_.pause();
        }
        HttpReply reply = qg::testing::registrarPage(name);
        reply.delayMs = 10;
        return reply;
    });
    const QString list = numberedNames(20);
    run(list);
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Paused});
    ASSERT_FALSE(rows_.isEmpty());
    const int answered = rows_.last().line;
    // At least n6 is answered, because a pause lets the requests already sent finish and show
    // their rows.
    EXPECT_GE(answered, 6);
    EXPECT_EQ(rows_.size(), answered) << "every line before the pause has its row";
    // The next run resumes right after the last line that got an answer.
    EXPECT_EQ(control_.resumeIndex(), answered + 1);
    EXPECT_EQ(server_.requests().size(), answered) << "every request that went out was answered and shown";

    run(list);
    EXPECT_EQ(ends_.last(), ScanEnd::Completed);
    ASSERT_EQ(rows_.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rows_.at(i).line, i + 1);
    }
    EXPECT_EQ(server_.requests().size(), 20) << "no name asked twice";
}

TEST_F(ParallelScanTest, StopWithRequestsUnderWayStartsTheNextScanAtLineOne) {
    server_.setFallback([this](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        if (name == QLatin1String("n3")) {
            // Unlike a pause, a stop resets the resume index to 1, though the requests under way
            // still end with rows.
            control_.stop();
        }
        HttpReply reply = qg::testing::registrarPage(name);
        reply.delayMs = 10;
        return reply;
    });
    run(numberedNames(10));
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Stopped});
    EXPECT_EQ(control_.resumeIndex(), 1);
    // Each request that went out produced exactly one row, even after the stop.
    EXPECT_EQ(rows_.size(), server_.requests().size());
}

// RDAP over https: one request per ticked top-level domain that has a server, answers by status.
class RdapScanTest : public ParallelScanTest {
protected:
    void SetUp() override {
        ParallelScanTest::SetUp();
        // The RDAP server serves https with a certificate from an authority the test made; its CA
        // file is handed to the fetcher below.
        ASSERT_TRUE(rdap_.start()) << rdap_.why().toStdString();
        QString error;
        std::optional<RdapBootstrap> bootstrap =
            RdapBootstrap::load(rdap_.writeBootstrap({QStringLiteral("com"), QStringLiteral("net")}), &error);
        ASSERT_TRUE(bootstrap) << error.toStdString();
        input_.method = QueryMethod::Rdap;
        input_.rdap = *bootstrap;
        input_.tickedTlds = {QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net")};
        // Without this extra CA file the https check fails, as the last test shows.
        fetcher_.setExtraCaFile(rdap_.caFile());
    }

    qg::testing::RdapTestServer rdap_;
};

TEST_F(RdapScanTest, RegisteredFreeRefusedFailedAndSlowAnswersInTheListsOrder) {
    // Each name is asked on com and net, giving 14 rows in list order, two per line. "a b" is
    // rejected before any request is sent.
    run(QStringLiteral("slow1\r\ntaken1\r\nfree1\r\nbusy1\r\nbroken1\r\n中文\r\na b\r\n"));
    const struct {
        int line;
        const char* domain;
        const char* answer;
        const char* note;
    } expected[] = {
        {1, "slow1.com", "已注册", ""},
        {1, "slow1.net", "已注册", ""},
        {2, "taken1.com", "已注册", ""},
        {2, "taken1.net", "已注册", ""},
        {3, "free1.com", "未注册", ""},
        {3, "free1.net", "未注册", ""},
        {4, "busy1.com", "已注册", ""},
        {4, "busy1.net", "已注册", ""},
        {5, "broken1.com", "查询失败", "服务器回复 HTTP 500 Internal Server Error"},
        {5, "broken1.net", "查询失败", "服务器回复 HTTP 500 Internal Server Error"},
        {6, "中文.com", "已注册", ""},
        {6, "中文.net", "已注册", ""},
        {7, "a b.com", "查询失败", "不是有效的域名"},
        {7, "a b.net", "查询失败", "不是有效的域名"},
    };
    ASSERT_EQ(rows_.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        EXPECT_EQ(rows_.at(i).line, expected[i].line) << i;
        EXPECT_EQ(rows_.at(i).domain, QString::fromUtf8(expected[i].domain)) << i;
        EXPECT_EQ(rows_.at(i).answer, QString::fromUtf8(expected[i].answer)) << i;
        EXPECT_EQ(rows_.at(i).note, QString::fromUtf8(expected[i].note)) << i;
    }
    QStringList asked;
    // Polls until at least 14 requests are logged; the exact-count check after it then rules out
    // any extra request.
    ASSERT_TRUE(qg::testing::waitFor([&] {
        asked = rdap_.requests();
        return asked.size() >= 14;
    }));
    EXPECT_EQ(asked.size(), 14) << "six names, two servers each, busy twice; none for org or the bad name";
    // The non-ASCII name reaches the server in its ASCII-compatible xn-- form.
    EXPECT_TRUE(asked.contains(QStringLiteral("/com/domain/xn--fiq228c.com")));
    // busy1.net is asked twice, once refused and once answered, which is also what backOffs_
    // counts below.
    EXPECT_EQ(asked.count(QStringLiteral("/net/domain/busy1.net")), 2);
    EXPECT_FALSE(asked.join(u' ').contains(QLatin1String("org")));
    EXPECT_GE(backOffs_, 1);
}

TEST_F(RdapScanTest, ACertificateOfAnAuthorityNotTrustedFailsTheName) {
    // Clearing the extra CA leaves the test authority untrusted, so the https connection to the
    // RDAP server is refused.
    fetcher_.setExtraCaFile({});
    input_.tickedTlds = {QStringLiteral("com")};
    run(QStringLiteral("taken1\r\n"));
    ASSERT_EQ(rows_.size(), 1);
    EXPECT_EQ(rows_.first().answer, QStringLiteral("查询失败"));
    EXPECT_TRUE(rows_.first().note.startsWith(QStringLiteral("HTTPS 连接未通过证书检查")))
        << rows_.first().note.toStdString();
}

}  // namespace
