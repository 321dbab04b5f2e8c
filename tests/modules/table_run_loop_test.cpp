// The row loop of a run over a data table, against a fake form page: each row loads the start address,
// performs its steps with its values and waits for the submit's page; rows that fail are counted with
// their reason and the run goes on; a stop ends it after the current row.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "fake_page.h"
#include "modules/table_run_loop.h"
#include "utf8_text.h"

namespace qg::modules::testing {
namespace {

using qg::testing::FakePage;
using qg::testing::u8;

const QUrl kStart(QStringLiteral("http://127.0.0.1/form.html"));
const QString kStartLoad = QStringLiteral("load http://127.0.0.1/form.html");

class TableRunLoopTest : public ::testing::Test {
public:  // the cases' drivers use the fixture
    void SetUp() override {
        form.currentUrl = kStart;
        form.answers.insert(QStringLiteral("forms.performSteps"), [this](const QJsonArray& arguments) {
            QStringList values;
            for (const QJsonValue& step : arguments.at(0).toArray()) {
                values << step.toArray().at(1).toString();
            }
            performed << values.join(u'|');
            if (whilePerforming) {
                whilePerforming();
            }
            if (answer) {
                return answer();
            }
            return shell::ScriptResult{shell::ScriptOutcome::Value, QVariantMap{{"missing", missing}}, {}};
        });
    }

    // Title and count columns; the steps fill both and click the submit button.
    void makeRun(bool withClick = true, int rows = 3) {
        DataTable table{{u8("标题"), u8("数量")}, {}};
        for (int row = 1; row <= rows; ++row) {
            table.rows.append({u8("第%1个").arg(row), QString::number(row)});
        }
        QList<ModuleStep> steps{{u8("填写"), u8("《{{标题}}》"), "name", "title", {}, {}, "INPUT"},
                                {u8("选择"), u8("{{数量}}"), "name", "count", {}, {}, "SELECT"}};
        if (withClick) {
            steps.append({u8("点击"), {}, "id", "send", {}, {}, "INPUT"});
        }
        run = std::make_unique<TableRun>(form, TableRunPlan{kStart, steps, table}, [this] { return shown; });
        QObject::connect(run.get(), &TableRun::rowStarted, run.get(), [this](int row, int count) {
            events << QStringLiteral("row %1/%2").arg(row).arg(count);
        });
        QObject::connect(run.get(), &TableRun::finished, run.get(),
                         [this] { events << QStringLiteral("finished"); });
    }

    // The page reports a load of its own; a script's answer asked for meanwhile arrives (unless held).
    void load(bool ok = true) {
        emit form.loadStarted();
        emit form.loadFinished(ok);
        if (!form.holdAnswers) {
            form.releaseAnswers();
        }
    }
    // The usual row: the start page loads, the steps are performed, the submit's page loads.
    void usualRow() {
        load();
        load();
    }

    QStringList outcomeTexts() const {
        QStringList texts;
        for (const RowOutcome& outcome : run->outcomes()) {
            texts << QStringLiteral("%1 %2 %3")
                         .arg(outcome.row)
                         .arg(outcome.succeeded ? QStringLiteral("ok") : QStringLiteral("failed"),
                              outcome.reason)
                         .trimmed();
        }
        return texts;
    }

    FakePage form;
    bool shown = true;
    int missing = -1;
    std::function<void()> whilePerforming;
    std::function<shell::ScriptResult()> answer;
    QStringList performed;
    QStringList events;
    std::unique_ptr<TableRun> run;
};

TEST_F(TableRunLoopTest, EveryRowLoadsTheStartPageFillsItsValuesAndWaitsForTheSubmit) {
    makeRun();
    run->start();
    EXPECT_EQ(form.actions, QStringList{kStartLoad});
    EXPECT_TRUE(performed.isEmpty()) << "nothing is performed before the page has loaded";
    load();
    EXPECT_EQ(performed, QStringList{u8("《第1个》|1|")});
    EXPECT_EQ(form.actions.size(), 1) << "the next row waits for the submit's page";
    load();
    EXPECT_EQ(form.actions, QStringList(2, kStartLoad));
    usualRow();
    usualRow();
    EXPECT_EQ(performed, (QStringList{u8("《第1个》|1|"), u8("《第2个》|2|"), u8("《第3个》|3|")}));
    EXPECT_EQ(outcomeTexts(), (QStringList{"1 ok", "2 ok", "3 ok"}));
    EXPECT_EQ(events, (QStringList{"row 1/3", "row 2/3", "row 3/3", "finished"}));
    EXPECT_FALSE(run->isRunning());
    EXPECT_TRUE(run->stopReason().isEmpty());
    EXPECT_EQ(form.callNames(), QStringList(3, QStringLiteral("forms.performSteps")));
}

// Row 2 goes its own way; rows 1 and 3 are usual, and the run always reaches row 3.
struct RowCase {
    const char* name;
    std::function<void(TableRunLoopTest&)> drive;
    const char* expected;
};

TEST_F(TableRunLoopTest, ARowThatFailsIsCountedWithItsReasonAndTheRunGoesOn) {
    const QList<RowCase> cases{
        {"ElementMissing",
         [](TableRunLoopTest& t) {
             t.missing = 2;
             t.load();
             t.missing = -1;
         },
         "2 failed 第3步：网页上没有找到 id 为“send”的 INPUT 元素"},
        {"StartPageFails", [](TableRunLoopTest& t) { t.load(false); },
         "2 failed 网页没有载入：http://127.0.0.1/form.html"},
        {"StartPageTooSlow", [](TableRunLoopTest& t) { t.run->boundPassed(); },
         "2 failed 网页在 30 秒内没有载入完"},
        {"StepsTooSlow",
         [](TableRunLoopTest& t) {
             t.form.holdAnswers = true;
             t.load();
             t.run->boundPassed();
             t.form.holdAnswers = false;
             t.form.releaseAnswers();  // comes too late: dropped
         },
         "2 failed 步骤在 30 秒内没有执行完"},
        {"SubmitGoesNowhere",
         [](TableRunLoopTest& t) {
             t.load();
             t.run->boundPassed();
         },
         "2 failed 点击后 30 秒内没有打开新网页"},
        {"SubmitPageTooSlow",
         [](TableRunLoopTest& t) {
             t.load();
             emit t.form.loadStarted();
             t.run->boundPassed();
         },
         "2 failed 提交后的网页在 30 秒内没有载入完"},
        {"SubmitPageFails",
         [](TableRunLoopTest& t) {
             t.load();
             t.load(false);
         },
         "2 failed 提交后的网页没有载入"},
        {"DocumentGoneWithoutSubmit",
         [](TableRunLoopTest& t) {
             t.answer = [] { return shell::ScriptResult{shell::ScriptOutcome::PageGone, {}, {}}; };
             t.load();
             t.answer = nullptr;
         },
         "2 failed 步骤没有执行完（page gone）"},
        // The submit's page begins and even ends before the script's answer arrives.
        {"SubmitEndsBeforeTheAnswer",
         [](TableRunLoopTest& t) {
             t.whilePerforming = [&t] { t.load(); };
             t.load();
             t.whilePerforming = nullptr;
         },
         "2 ok"},
        {"SubmitDocumentReplacesTheAnswer",
         [](TableRunLoopTest& t) {
             t.whilePerforming = [&t] { emit t.form.loadStarted(); };
             t.answer = [] { return shell::ScriptResult{shell::ScriptOutcome::PageGone, {}, {}}; };
             t.load();
             t.whilePerforming = nullptr;
             t.answer = nullptr;
             emit t.form.loadFinished(true);
         },
         "2 ok"},
        // The end of a page that was loading before the row asked for its own is not the row's page.
        {"EarlierPagesEndIgnored",
         [](TableRunLoopTest& t) {
             emit t.form.loadFinished(false);
             EXPECT_TRUE(t.performed.size() == 1);
             t.usualRow();
         },
         "2 ok"},
        {"LoadGivesWayToAnother",
         [](TableRunLoopTest& t) {
             emit t.form.loadStarted();
             emit t.form.loadStarted();
             emit t.form.loadFinished(false);
             emit t.form.loadFinished(true);
             t.load();
         },
         "2 ok"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        performed.clear();
        events.clear();
        form.actions.clear();
        makeRun();
        run->start();
        usualRow();
        c.drive(*this);
        usualRow();
        EXPECT_EQ(outcomeTexts(), (QStringList{"1 ok", u8(c.expected), "3 ok"}));
        EXPECT_EQ(events.last(), QStringLiteral("finished"));
        EXPECT_EQ(form.actions, QStringList(3, kStartLoad));
    }
}

TEST_F(TableRunLoopTest, WithoutAClickARowEndsOnceItsStepsArePerformed) {
    makeRun(false);
    run->start();
    load();
    load();
    load();
    EXPECT_EQ(outcomeTexts(), (QStringList{"1 ok", "2 ok", "3 ok"}));
    EXPECT_EQ(form.actions, QStringList(3, kStartLoad));
}

TEST_F(TableRunLoopTest, AStopEndsTheRunAfterTheCurrentRow) {
    makeRun();
    run->start();
    usualRow();
    load();
    run->requestStop();
    EXPECT_TRUE(run->isRunning());
    load();
    EXPECT_EQ(outcomeTexts(), (QStringList{"1 ok", "2 ok"}));
    EXPECT_EQ(events, (QStringList{"row 1/3", "row 2/3", "finished"}));
    EXPECT_EQ(run->stopReason(), u8("已按要求停止"));
    EXPECT_EQ(form.actions, QStringList(2, kStartLoad));
}

TEST_F(TableRunLoopTest, AHiddenFormStopsTheRunBeforeItsNextRowOrStep) {
    makeRun();
    run->start();
    usualRow();
    shown = false;
    load();  // row 2's page loaded while hidden: its steps are not performed
    EXPECT_EQ(performed.size(), 1);
    EXPECT_EQ(outcomeTexts(), (QStringList{"1 ok", u8("2 failed 右侧浏览器已隐藏，这一行没有执行")}));
    EXPECT_EQ(run->stopReason(), u8("右侧浏览器已隐藏"));
    EXPECT_EQ(events.last(), QStringLiteral("finished"));
    EXPECT_EQ(form.actions, QStringList(2, kStartLoad));

    makeRun();
    run->start();
    EXPECT_EQ(events.last(), QStringLiteral("finished"));  // hidden from the start: no row at all
    EXPECT_TRUE(run->outcomes().isEmpty());
}

}  // namespace
}  // namespace qg::modules::testing
