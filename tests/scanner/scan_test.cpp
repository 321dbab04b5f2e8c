// The scan's state machine and its walk over the name list, with replies given by the test.
#include <gtest/gtest.h>

#include <QMap>

#include "common/regex_wrapper.h"
#include "scanner/scan_control.h"
#include "scanner/scan_runner.h"

namespace {

using namespace qg::scanner;

// An answer cell as the registrar's page writes it.
QByteArray cell(const QByteArray& domain, const QByteArray& answer) {
    return "<td bgcolor=\"#FFFFFF\" class=\"ll\">" + domain + "<font color=red>" + answer + "</font></td>\n";
}

struct ControlStep {
    enum Kind { Start, Pause, Stop, AskLine, Finish } kind;
    int line = 0;
};

struct ControlCase {
    const char* name;
    QList<ControlStep> steps;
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
        ControlCase{"SecondStartIsIgnored",
                    {{S::Start}, {S::Pause}, {S::Start}, {S::AskLine, 3}},
                    ScanState::Paused,
                    3,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanControlTest, StartReturnsTheLineToBeginAtOrZeroWhileRunning) {
    ScanControl control;
    EXPECT_EQ(scanStateText(control.state()), QString());
    EXPECT_EQ(control.start(), 1);
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("开始"));
    EXPECT_EQ(control.start(), 0);
    control.pause();
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("暂停"));
    EXPECT_FALSE(control.mayAsk(5));
    control.finish();
    EXPECT_EQ(control.start(), 5);
    control.stop();
    EXPECT_EQ(scanStateText(control.state()), QStringLiteral("停止"));
}

// RunScan with a registrar simulated by the test: it records every URL and answers from a table.
class RunScanTest : public ::testing::Test {
protected:
    // Presses "开始" on this list; startOverride stands in for a resume index set elsewhere.
    void run(const QString& text, int startOverride = 0) {
        input_.names.setText(text);
        int start = control_.start();
        ASSERT_GT(start, 0);
        if (startOverride > 0) {
            start = startOverride;
        }
        RunScan(
            start, input_, control_,
            [this](const QString& url) -> std::optional<QByteArray> {
                urls_.append(url);
                const QString name = url.section(QStringLiteral("domainToCheck="), 1).section(u'&', 0, 0);
                if (onFetch_) {
                    onFetch_(name);
                }
                if (name == QLatin1String("interrupted")) {
                    return std::nullopt;
                }
                return replies_.value(name);
            },
            [this](const ScanRow& row) { rows_.append(row); });
        control_.finish();
    }

    QStringList names() const {
        QStringList names;
        for (const QString& url : urls_) {
            names.append(url.section(QStringLiteral("domainToCheck="), 1).section(u'&', 0, 0));
        }
        return names;
    }

    ScanInput input_{QStringLiteral("reg.test:81"), {QStringLiteral("com"), QStringLiteral("net")}, {}};
    ScanControl control_;
    QMap<QString, QByteArray> replies_;
    std::function<void(const QString&)> onFetch_;
    QStringList urls_;
    QList<ScanRow> rows_;
};

TEST_F(RunScanTest, AsksEveryNonEmptyLineAndNumbersRowsByLine) {
    replies_[QStringLiteral("abc")] = cell("abc.com", "已注册") + cell("abc.net", "未注册") + cell("x", "y");
    replies_[QStringLiteral("def")] = "<html>" + cell("def.com", "可以注册") + "</html>";
    run(QStringLiteral("abc\r\n\r\ndef\r\nnone\r\n"));
    EXPECT_EQ(urls_, (QStringList{
                         "http://reg.test:81/domain/search.php?checkAvail2=1&domainToCheck=abc&tld%5B%5D=com"
                         "&tld%5B%5D=net&image12.x=6&image12.y=13",
                         "http://reg.test:81/domain/search.php?checkAvail2=1&domainToCheck=def&tld%5B%5D=com"
                         "&tld%5B%5D=net&image12.x=6&image12.y=13",
                         "http://reg.test:81/domain/search.php?checkAvail2=1&domainToCheck=none&tld%5B%5D=com"
                         "&tld%5B%5D=net&image12.x=6&image12.y=13"}));
    ASSERT_EQ(rows_.size(), 4);
    EXPECT_EQ(rows_.at(0).line, 1);
    EXPECT_EQ(rows_.at(0).domain, QStringLiteral("abc.com"));
    EXPECT_EQ(rows_.at(0).answer, QStringLiteral("已注册"));
    EXPECT_EQ(rows_.at(1).answer, QStringLiteral("未注册"));
    EXPECT_EQ(rows_.at(2).line, 1);
    EXPECT_EQ(rows_.at(3).line, 3);
    EXPECT_EQ(rows_.at(3).domain, QStringLiteral("def.com"));
    EXPECT_EQ(control_.resumeIndex(), 1);
}

TEST_F(RunScanTest, CellsAreFoundWithoutRegardToCaseAndBadBytesDoNotHide) {
    replies_[QStringLiteral("a")] = "\xff\xfe<TD BGCOLOR=\"#ffffff\" CLASS=\"LL\">a.com<b>taken\xff<";
    run(QStringLiteral("a"));
    ASSERT_EQ(rows_.size(), 1);
    EXPECT_EQ(rows_.at(0).domain, QStringLiteral("a.com"));
    EXPECT_EQ(rows_.at(0).answer, QStringLiteral("taken\uFFFD"));
}

TEST_F(RunScanTest, StartIndexBeyondTheListAsksNothing) {
    run(QStringLiteral("a\r\nb\r\n"), 4);
    EXPECT_TRUE(urls_.isEmpty());
}

TEST_F(RunScanTest, PauseDuringARequestKeepsItsRowsAndResumesAtTheNextLine) {
    for (const char* name : {"n1", "n2", "n3", "n4", "n5"}) {
        replies_[QString::fromLatin1(name)] = cell(name, "ok");
    }
    onFetch_ = [this](const QString& name) {
        if (name == QLatin1String("n3")) {
            control_.pause();
        }
    };
    const QString list = QStringLiteral("n1\r\nn2\r\nn3\r\nn4\r\nn5\r\n");
    run(list);
    EXPECT_EQ(names(), (QStringList{"n1", "n2", "n3"}));
    EXPECT_EQ(rows_.size(), 3);
    EXPECT_EQ(control_.resumeIndex(), 4);

    // The next start begins at the line not yet asked, and a run to the end leaves the index there.
    onFetch_ = nullptr;
    run(list);
    EXPECT_EQ(names(), (QStringList{"n1", "n2", "n3", "n4", "n5"}));
    EXPECT_EQ(control_.resumeIndex(), 4);
}

TEST_F(RunScanTest, StopDuringARequestStartsTheNextScanAtLineOne) {
    onFetch_ = [this](const QString& name) {
        if (name == QLatin1String("b")) {
            control_.stop();
        }
    };
    run(QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(control_.resumeIndex(), 1);
    onFetch_ = nullptr;
    run(QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(names(), (QStringList{"a", "b", "a", "b", "c"}));
}

TEST_F(RunScanTest, AnInterruptedWaitLeavesTheScanAtThatLine) {
    run(QStringLiteral("a\r\ninterrupted\r\nc\r\n"));
    EXPECT_EQ(names(), (QStringList{"a", "interrupted"}));
    EXPECT_EQ(control_.resumeIndex(), 2);
}

// A reply whose search gives up must not read as a name without answer cells. The registrar's own pattern
// searches any page in linear time, so a pattern that backtracks stands in for it.
TEST(AnswerRowsTest, AReplyThatCannotBeSearchedToTheEndGivesOneUndecidedRowWithTheName) {
    RegexWrapper answers;
    ASSERT_TRUE(answers.Create(QStringLiteral("(a+)+(b)")));
    // The cell found before the search gave up is not taken as the whole answer.
    const QList<ScanRow> undecided =
        answerRows(answers, 7, QStringLiteral("abc"), "ab " + QByteArray(5000, 'a') + "!b");
    ASSERT_EQ(undecided.size(), 1);
    EXPECT_EQ(undecided.first().line, 7);
    EXPECT_EQ(undecided.first().domain, QStringLiteral("abc"));
    EXPECT_EQ(undecided.first().answer, QStringLiteral("无法判断"));

    // The same wrapper on pages it searches to the end: the cells it finds, or none.
    const QList<ScanRow> found = answerRows(answers, 8, QStringLiteral("abd"), "x aab");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().line, 8);
    EXPECT_EQ(found.first().domain, QStringLiteral("aa"));
    EXPECT_EQ(found.first().answer, QStringLiteral("b"));
    EXPECT_TRUE(answerRows(answers, 9, QStringLiteral("abe"), "no cell here").isEmpty());
}

TEST_F(RunScanTest, NoTldTickedSendsTheNameStraightBeforeTheImageFields) {
    input_.tickedTlds.clear();
    run(QStringLiteral("x"));
    ASSERT_EQ(urls_.size(), 1);
    EXPECT_TRUE(urls_.first().endsWith(QLatin1String("domainToCheck=x&image12.x=6&image12.y=13")));
}

}  // namespace
