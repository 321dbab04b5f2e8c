// The scan's state machine, and its asynchronous walk over the name list against a registrar on 127.0.0.1
// whose replies the test gives.
#include <gtest/gtest.h>

#include <QMap>
#include <QTimer>

#include "common/gbk_text.h"
#include "common/regex_wrapper.h"
#include "local_http_server.h"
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

// An answer cell as the registrar's page writes it.
QByteArray cell(const QByteArray& domain, const QByteArray& answer) {
    // The domain is followed by one tag and then the answer, the layout the scan's pattern reads a
    // cell from.
    return "<td bgcolor=\"#FFFFFF\" class=\"ll\">" + domain + "<font color=red>" + answer + "</font></td>\n";
}

struct ControlStep {
    // AskLine stands for the loop asking whether it may send a line; the test finishes the scan
    // when the answer is no, as the loop would.
    enum Kind { Start, Pause, Stop, AskLine, Finish } kind;
    int line = 0;
};

struct ControlCase {
    const char* name;
    QList<ControlStep> steps;
    // The expected state, resume index and running flag after all steps have been applied.
    ScanState state;
    int resumeIndex;
    bool running;
};

class ScanControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ScanControlTest, FollowsTheButtons) {
    ScanControl control;
    for (const ControlStep& step : GetParam().steps) {
        switch (step.kind) {
            case ControlStep::Start:
                control.start();
                break;
            case ControlStep::Pause:
                control.pause();
                break;
            case ControlStep::Stop:
                control.stop();
                break;
            case ControlStep::AskLine:
                // A refused line ends the scan here. A pause or stop therefore only shows in the
                // resume index once a line is refused.
                if (!control.mayAsk(step.line)) {
                    control.finish();
                }
                break;
            case ControlStep::Finish:
                control.finish();
                break;
        }
    }
    EXPECT_EQ(control.state(), GetParam().state);
    EXPECT_EQ(control.resumeIndex(), GetParam().resumeIndex);
    EXPECT_EQ(control.isRunning(), GetParam().running);
}

using S = ControlStep;
INSTANTIATE_TEST_SUITE_P(
    Sequences, ScanControlTest,
    ::testing::Values(
        ControlCase{"AtStart", {}, ScanState::Empty, 1, false},
        ControlCase{"PauseWithoutScanOnlySetsTheState", {{S::Pause}}, ScanState::Paused, 1, false},
        ControlCase{"StopWithoutScanOnlySetsTheState", {{S::Stop}}, ScanState::Stopped, 1, false},
        ControlCase{"Running", {{S::Start}, {S::AskLine, 1}}, ScanState::Started, 1, true},
        ControlCase{"PauseTakesEffectAtTheNextLine",
                    {{S::Start}, {S::AskLine, 4}, {S::Pause}, {S::AskLine, 5}},
                    ScanState::Paused,
                    5,
                    false},
        ControlCase{"StopResetsToOne",
                    {{S::Start},
                     {S::AskLine, 4},
                     {S::Pause},
                     {S::AskLine, 5},
                     {S::Start},
                     {S::Stop},
                     {S::AskLine, 6}},
                    ScanState::Stopped,
                    1,
                    false},
        ControlCase{"RunToTheEndKeepsTheIndex",
                    {{S::Start}, {S::Pause}, {S::AskLine, 7}, {S::Start}, {S::AskLine, 8}, {S::Finish}},
                    ScanState::Started,
                    7,
                    false},
        ControlCase{"StartWhileRunningTakesAPauseBack",
                    {{S::Start}, {S::Pause}, {S::Start}, {S::AskLine, 3}},
                    ScanState::Started,
                    1,
                    true},
        ControlCase{"StartWhileRunningTakesAStopBack",
                    {{S::Start}, {S::AskLine, 2}, {S::Stop}, {S::Start}, {S::AskLine, 3}},
                    ScanState::Started,
                    1,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanControlTest, StartReturnsTheLineToBeginAtOrZeroWhileRunning) {
    ScanControl control;
    EXPECT_EQ(scanStateText(control.state()), QString());
    // The first start returns the line to begin at, which is 1.
    EXPECT_EQ(control.start(), 1);
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("开始"));
    // Starting again while running returns 0, meaning no new scan.
    EXPECT_EQ(control.start(), 0);
    control.pause();
    // Here start only takes back the pending pause and still returns 0, while the state goes back
    // to the started text.
    EXPECT_EQ(control.start(), 0);
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("开始"));
    control.pause();
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("暂停"));
    EXPECT_FALSE(control.mayAsk(5));
    control.finish();
    EXPECT_EQ(control.start(), 5);
    control.stop();
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("停止"));
}

// The scan loop against a registrar on 127.0.0.1 that answers every name from a table and logs it.
class ScanLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start());
        input_.registrarHost = server_.hostAndPort();
        // Every name is answered from replies_. A name with no entry gets an empty page, which
        // gives a failed row.
        server_.setFallback([this](const RecordedRequest& request) {
            const QString name = qg::testing::askedName(request.target);
            if (onRequest_) {
                onRequest_(name);
            }
            return LocalHttpServer::html(replies_.value(name));
        });
        QObject::connect(&loop_, &ScanLoop::rowsFound, &loop_,
                         [this](const QList<ScanRow>& rows) { rows_.append(rows); });
        QObject::connect(&loop_, &ScanLoop::ended, &loop_, [this](ScanEnd how) { ends_.append(how); });
    }

    // Presses "开始" on this list and waits until the scan ends.
    void run(const QString& text) {
        input_.names.setText(text);
        const qsizetype endsBefore = ends_.size();
        ASSERT_TRUE(loop_.start(input_));
        ASSERT_TRUE(qg::testing::waitFor([&] { return ends_.size() > endsBefore; }, 30000));
        EXPECT_FALSE(control_.isRunning());
    }

    QStringList names() const {
        QStringList names;
        for (const RecordedRequest& request : server_.requests()) {
            names.append(qg::testing::askedName(request.target));
        }
        return names;
    }

    qg::testing::TempHome home_;
    LocalHttpServer server_;
    ScanInput input_{{}, {QStringLiteral("com"), QStringLiteral("net")}, {}};
    ScanControl control_;
    HttpFetcher fetcher_;
    ScanLoop loop_{control_, fetcher_};
    QMap<QString, QByteArray> replies_;
    // When set, this is called with each asked name before the reply is built, so a test can press
    // buttons mid-request.
    std::function<void(const QString&)> onRequest_;
    QList<ScanRow> rows_;
    QList<ScanEnd> ends_;
};

TEST_F(ScanLoopTest, AsksEveryNonEmptyLineAndNumbersRowsByLine) {
    replies_[QStringLiteral("abc")] = cell("abc.com", "已注册") + cell("abc.net", "未注册") + cell("x", "y");
    replies_[QStringLiteral("def")] = "<html>" + cell("def.com", "可以注册") + "</html>";
    run(QStringLiteral("abc\r\n\r\ndef\r\nnone\r\n"));
    ASSERT_EQ(server_.requests().size(), 3);
    // The ticked TLDs are sent as repeated tld[] fields, with the brackets percent-encoded as
    // %5B%5D.
    EXPECT_EQ(server_.requests().first().target,
              QByteArray("/domain/search.php?checkAvail2=1&domainToCheck=abc&tld%5B%5D=com&tld%5B%5D=net"
                         "&image12.x=6&image12.y=13"));
    EXPECT_EQ(names(), (QStringList{"abc", "def", "none"}));
    ASSERT_EQ(rows_.size(), 5);
    EXPECT_EQ(rows_.at(0).line, 1);
    EXPECT_EQ(rows_.at(0).domain, QStringLiteral("abc.com"));
    EXPECT_EQ(rows_.at(0).answer, QStringLiteral("已注册"));
    EXPECT_EQ(rows_.at(1).answer, QStringLiteral("未注册"));
    EXPECT_EQ(rows_.at(2).line, 1);
    EXPECT_EQ(rows_.at(3).line, 3);
    EXPECT_EQ(rows_.at(3).domain, QStringLiteral("def.com"));
    EXPECT_EQ(rows_.at(4).line, 4);
    EXPECT_EQ(rows_.at(4).domain, QStringLiteral("none"));
    EXPECT_EQ(rows_.at(4).answer, QStringLiteral("查询失败"));
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Completed});
    EXPECT_EQ(control_.resumeIndex(), 1);
}

TEST_F(ScanLoopTest, NamesGoOutAsWritten) {
    run(QStringLiteral("%41\r\na-b\r\n中文\r\na b\r\nx#y\r\n"));
    QList<QByteArray> asked;
    for (const RecordedRequest& request : server_.requests()) {
        const QByteArray& target = request.target;
        // 14 is the length of "domainToCheck=", so the slice starts at the name and ends before
        // the first &tld.
        const qsizetype from = target.indexOf("domainToCheck=") + 14;
        asked.append(target.mid(from, target.indexOf("&tld", from) - from));
    }
    // "%41" is sent unchanged rather than decoded. The space and # are percent-encoded, and the
    // non-ASCII name is sent as its UTF-8 bytes percent-encoded.
    EXPECT_EQ(asked, (QList<QByteArray>{"%41", "a-b", "%E4%B8%AD%E6%96%87", "a%20b", "x%23y"}));
}

TEST_F(ScanLoopTest, CellsAreFoundWithoutRegardToCaseAndBadBytesDoNotHide) {
    // Uppercase tags and attributes still match. The invalid bytes do not stop the cell from being
    // read; the one inside the answer comes out as U+FFFD.
    replies_[QStringLiteral("a")] = "\xff\xfe<TD BGCOLOR=\"#ffffff\" CLASS=\"LL\">a.com<b>taken\xff<";
    run(QStringLiteral("a"));
    ASSERT_EQ(rows_.size(), 1);
    EXPECT_EQ(rows_.at(0).domain, QStringLiteral("a.com"));
    EXPECT_EQ(rows_.at(0).answer, QStringLiteral("taken\uFFFD"));
}

TEST_F(ScanLoopTest, AGbkPageIsReadInGbk) {
    // Declared in the header for one name, in a meta tag for the other.
    const QByteArray cells =
        qg::text::toGbk(QStringLiteral("<td bgcolor=\"#FFFFFF\" class=\"ll\">g.cn<b>已被注册<"));
    server_.setFallback([cells](const RecordedRequest& request) {
        if (qg::testing::askedName(request.target) == QLatin1String("header")) {
            // For this name the charset is given only in the Content-Type header; for the other,
            // only in a meta tag.
            return LocalHttpServer::text(cells, "text/html; charset=GBK");
        }
        return LocalHttpServer::text(
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + cells, "text/html");
    });
    run(QStringLiteral("header\r\nmeta\r\n"));
    ASSERT_EQ(rows_.size(), 2);
    EXPECT_EQ(rows_.at(0).answer, QStringLiteral("已被注册"));
    EXPECT_EQ(rows_.at(1).answer, QStringLiteral("已被注册"));
}

TEST_F(ScanLoopTest, AStartIndexBeyondTheListAsksNothing) {
    // Resume index 4 lies past the two-line list, so the run completes without a request.
    control_.interruptAt(4);
    run(QStringLiteral("a\r\nb\r\n"));
    EXPECT_TRUE(server_.requests().isEmpty());
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Completed});
}

TEST_F(ScanLoopTest, PauseDuringARequestKeepsItsRowsAndResumesAtTheNextLine) {
    for (const char* name : {"n1", "n2", "n3", "n4", "n5"}) {
        replies_[QString::fromLatin1(name)] = cell(name, "ok");
    }
    onRequest_ = [this](const QString& name) {
        if (name == QLatin1String("n3")) {
            // The pause is pressed while n3 is under way, so n3 still gets its row and the index
            // moves to 4.
            control_.pause();
        }
    };
    const QString list = QStringLiteral("n1\r\nn2\r\nn3\r\nn4\r\nn5\r\n");
    run(list);
    EXPECT_EQ(names(), (QStringList{"n1", "n2", "n3"}));
    EXPECT_EQ(rows_.size(), 3);
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Paused});
    EXPECT_EQ(control_.resumeIndex(), 4);

    // The next start begins at the line not yet asked, and a run to the end leaves the index there.
    onRequest_ = nullptr;
    run(list);
    EXPECT_EQ(names(), (QStringList{"n1", "n2", "n3", "n4", "n5"}));
    // n4 and n5 are asked and the run completes, but the index stays 4, as in the
    // RunToTheEndKeepsTheIndex case.
    EXPECT_EQ(control_.resumeIndex(), 4);
}

TEST_F(ScanLoopTest, StartDuringARequestTakesBackAPauseOrStopAndStartsNoSecondScan) {
    for (const char* pressed : {"pause", "stop"}) {
        // The log is cleared so the second pass checks its own four requests.
        server_.clearRequests();
        onRequest_ = [this, pressed](const QString& name) {
            if (name == QLatin1String("b")) {
                qstrcmp(pressed, "pause") == 0 ? control_.pause() : control_.stop();
                // The scan is still running, so start only takes back the pause or stop and
                // returns false instead of starting another loop.
                EXPECT_FALSE(loop_.start(input_)) << "a second scan began";
            }
        };
        run(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
        EXPECT_EQ(names(), (QStringList{"a", "b", "c", "d"})) << pressed;
        EXPECT_EQ(ends_.last(), ScanEnd::Completed) << pressed;
    }
}

TEST_F(ScanLoopTest, StopDuringARequestStartsTheNextScanAtLineOne) {
    onRequest_ = [this](const QString& name) {
        if (name == QLatin1String("b")) {
            control_.stop();
        }
    };
    run(QStringLiteral("a\r\nb\r\nc\r\n"));
    // b was already sent when stop was pressed, so it is answered and c is never asked.
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(control_.resumeIndex(), 1);
    onRequest_ = nullptr;
    run(QStringLiteral("a\r\nb\r\nc\r\n"));
    // After the stop the index is 1, so the second run asks a and b again before c.
    EXPECT_EQ(names(), (QStringList{"a", "b", "a", "b", "c"}));
}

TEST_F(ScanLoopTest, AFailedRequestGivesOneFailedRowWithTheReasonAndTheScanGoesOn) {
    // A 500 ms limit makes the hanging request fail quickly instead of holding up the test.
    fetcher_.setDefaultTimeLimit(std::chrono::milliseconds(500));
    server_.setFallback([](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        if (name == QLatin1String("hang")) {
            HttpReply hang;
            hang.hang = true;
            return hang;
        }
        if (name == QLatin1String("huge")) {
            // The 20 MiB body is larger than the 16 MiB the fetcher accepts, so its row's note
            // names that limit.
            return LocalHttpServer::html(QByteArray(20 * 1024 * 1024, 'x'));
        }
        return LocalHttpServer::html(cell(name.toUtf8() + ".com", "ok"));
    });
    run(QStringLiteral("a\r\nhang\r\nhuge\r\nb\r\n"));
    ASSERT_EQ(rows_.size(), 4);
    EXPECT_EQ(rows_.at(0).answer, QStringLiteral("ok"));
    EXPECT_EQ(rows_.at(1).line, 2);
    EXPECT_EQ(rows_.at(1).domain, QStringLiteral("hang"));
    EXPECT_EQ(rows_.at(1).answer, QStringLiteral("查询失败"));
    EXPECT_TRUE(rows_.at(1).note.contains(QStringLiteral("秒内没有回复"))) << rows_.at(1).note.toStdString();
    EXPECT_EQ(rows_.at(2).domain, QStringLiteral("huge"));
    EXPECT_EQ(rows_.at(2).answer, QStringLiteral("查询失败"));
    EXPECT_TRUE(rows_.at(2).note.contains(QStringLiteral("16 MiB")));
    EXPECT_EQ(rows_.at(3).line, 4);
}

// Every name asked gets a row: a reply read whole that holds no answer is a failed query with its reason.
TEST_F(ScanLoopTest, AReplyWithoutAnAnswerGivesAFailedRowWithTheReason) {
    server_.setFallback([](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        if (name == QLatin1String("broken")) {
            HttpReply error = LocalHttpServer::html("<h1>Internal Server Error</h1>");
            error.status = 500;
            error.reason = "Internal Server Error";
            return error;
        }
        if (name == QLatin1String("empty")) {
            return LocalHttpServer::html({});
        }
        if (name == QLatin1String("other")) {
            return LocalHttpServer::html("<p>请稍后再试</p>");
        }
        return LocalHttpServer::html(cell(name.toUtf8() + ".com", "ok"));
    });
    run(QStringLiteral("a\r\nbroken\r\nempty\r\nother\r\nb\r\n"));
    ASSERT_EQ(rows_.size(), 5);
    const struct {
        const char* name;
        const char16_t* reason;
    } failed[] = {
        {"broken", u"服务器回复 HTTP 500 Internal Server Error"},
        {"empty", u"回复是空的"},
        {"other", u"回复中没有查询结果"},
    };
    for (int i = 0; i < 3; ++i) {
        const ScanRow& row = rows_.at(i + 1);
        EXPECT_EQ(row.line, i + 2);
        EXPECT_EQ(row.domain, QString::fromUtf8(failed[i].name));
        EXPECT_EQ(row.answer, QStringLiteral("查询失败"));
        EXPECT_EQ(row.note, QString::fromUtf16(failed[i].reason));
    }
    EXPECT_EQ(rows_.at(4).answer, QStringLiteral("ok"));
}

TEST_F(ScanLoopTest, ARefusedConnectionGivesAFailedRowForEveryName) {
    input_.registrarHost = QStringLiteral("127.0.0.1:1");
    run(QStringLiteral("a\r\n\r\nb\r\n"));
    ASSERT_EQ(rows_.size(), 2);
    EXPECT_EQ(rows_.at(0).line, 1);
    EXPECT_EQ(rows_.at(1).line, 3);
    for (const ScanRow& row : rows_) {
        EXPECT_EQ(row.answer, QStringLiteral("查询失败"));
        EXPECT_FALSE(row.note.isEmpty());
    }
}

TEST_F(ScanLoopTest, InterruptGivesUpTheRequestAndResumesAtItsLine) {
    server_.setFallback([this](const RecordedRequest& request) {
        if (qg::testing::askedName(request.target) == QLatin1String("b")) {
            // The interrupt is queued from inside the handler and runs once the loop is back in
            // the event loop, while b's request hangs.
            QTimer::singleShot(0, &loop_, [this] { loop_.interrupt(); });
            HttpReply hang;
            hang.hang = true;
            return hang;
        }
        return LocalHttpServer::html(cell("a.com", "ok"));
    });
    run(QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(ends_, QList<ScanEnd>{ScanEnd::Interrupted});
    // The interrupted line b becomes the resume index, so the next run asks it again.
    EXPECT_EQ(control_.resumeIndex(), 2);
    EXPECT_EQ(rows_.size(), 1);
    // The server counts a hang-up once the client drops b's open connection.
    EXPECT_TRUE(qg::testing::waitFor([this] { return server_.hangUps() == 1; }))
        << "the request was left open";
}

// A reply whose search gives up must not read as a name without answer cells. The registrar's own pattern
// searches any page in linear time, so a pattern that backtracks stands in for it.
TEST(AnswerRowsTest, AReplyThatCannotBeSearchedToTheEndGivesOneUndecidedRowWithTheName) {
    RegexWrapper answers;
    // This pattern backtracks heavily on a long run of a's that is not followed by b.
    ASSERT_TRUE(answers.Create(QStringLiteral("(a+)+(b)")));
    // The cell found before the search gave up is not taken as the whole answer.
    const QList<ScanRow> undecided =
        answerRows(answers, 7, QStringLiteral("abc"), QStringLiteral("ab ") + QString(5000, u'a') + "!b");
    ASSERT_EQ(undecided.size(), 1);
    EXPECT_EQ(undecided.first().line, 7);
    EXPECT_EQ(undecided.first().domain, QStringLiteral("abc"));
    EXPECT_EQ(undecided.first().answer, QStringLiteral("无法判断"));

    // The same wrapper on pages it searches to the end: the cells it finds, or none.
    const QList<ScanRow> found = answerRows(answers, 8, QStringLiteral("abd"), QStringLiteral("x aab"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().line, 8);
    // The first capture becomes the domain and the second the answer: "aab" gives "aa" and "b".
    EXPECT_EQ(found.first().domain, QStringLiteral("aa"));
    EXPECT_EQ(found.first().answer, QStringLiteral("b"));
    // A page searched to the end with no match yields no rows.
    EXPECT_TRUE(answerRows(answers, 9, QStringLiteral("abe"), QStringLiteral("no cell here")).isEmpty());
}

TEST_F(ScanLoopTest, NoTldTickedSendsTheNameStraightBeforeTheImageFields) {
    input_.tickedTlds.clear();
    run(QStringLiteral("x"));
    ASSERT_EQ(server_.requests().size(), 1);
    // With no TLD ticked, no tld[] fields are sent and the name comes right before the image
    // fields.
    EXPECT_TRUE(server_.requests().first().target.endsWith("domainToCheck=x&image12.x=6&image12.y=13"));
}

}  // namespace
