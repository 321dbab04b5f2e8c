// The module runner's step logic against fake pages: the step pointer, the modes, "填写完了！", F9, and the
// semi-automatic fill's cut, fragment file and rendering.
#include "modules/module_runner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QToolBar>
#include <QVariantMap>
#include <memory>

#include "common/gbk_text.h"
#include "modules/module_file.h"
#include "modules/module_text.h"
#include "modules/table_run.h"
#include "runner_test_support.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "test_files.h"

namespace qg::modules::testing {
namespace {

using qg::testing::FakePage;
using shell::HotKey;

// The message a run shows when no step is left to perform.
const QString kDone = QStringLiteral("填写完了！");

// Like the editing test's helper, except that the prefix and suffix follow the tag and default to
// empty.
ModuleStep step(const char* operation, const char* value, const char* kind, const char* identifier,
                const char* tag, const char* prefix = "", const char* suffix = "") {
    return {QString::fromUtf8(operation),  QString::fromUtf8(value),  QString::fromUtf8(kind),
            QString::fromUtf8(identifier), QString::fromUtf8(prefix), QString::fromUtf8(suffix),
            QString::fromUtf8(tag)};
}

// kFillValue fills from its value and kFillSelection, with none, from the tab's selection.
// kNoOperation and kOtherOperation carry an empty operation and an unknown one.
const ModuleStep kFillValue = step("填写", "abc", "name", "user", "INPUT");
const ModuleStep kFillSelection = step("填写", "", "name", "note", "TEXTAREA");
const ModuleStep kClick = step("点击", "", "id", "send", "INPUT");
const ModuleStep kSelect = step("选择", "2", "name", "city", "SELECT");
const ModuleStep kNoOperation = step("", "abc", "name", "user", "INPUT");
const ModuleStep kOtherOperation = step("删除", "abc", "name", "user", "INPUT");

// What one step leaves in the log.
// A fill keeps the user's clipboard: saved before, given back once the page has taken the paste.
const QStringList kFillValueLog{
    "clipboard saved", "clipboard text abc", "pause 100",      "focus INPUT|name|user",
    "pause 100",       "form paste",         "wait 1000 held", "clipboard restored the user's"};
// With no value, the fill first copies the tab's selection. The fake clipboard does not change, so
// the wait for it times out, and the fill still goes on to focus and paste.
const QStringList kFillSelectionLog{"clipboard saved",
                                    "tab copy",
                                    "pause 100",
                                    "wait 1000 timed out",
                                    "focus TEXTAREA|name|note",
                                    "pause 100",
                                    "form paste",
                                    "wait 1000 held",
                                    "clipboard restored the user's"};
// The fake page logs its arguments joined by "|": tag, kind, identifier and, for a select, the
// value.
const QStringList kClickLog{"click INPUT|id|send"};
const QStringList kSelectLog{"select SELECT|name|city|2"};

// Joins a script call's arguments for the log; a value that is not a string turns into an empty
// text.
QString joined(const QJsonArray& arguments) {
    QStringList texts;
    for (const QJsonValue& value : arguments) {
        texts << value.toString();
    }
    return texts.join(u'|');
}

class ModuleRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tab is where a fill's source is read from; the form is the right-hand page the steps
        // act on.
        tab.currentUrl = QUrl(QStringLiteral("http://127.0.0.1/source.html"));
        form.currentUrl = QUrl(QStringLiteral("http://127.0.0.1/form.html"));
        pages.selectedTab = &tab;
        pages.right = &form;
        log.watch(tab, QStringLiteral("tab"));
        log.watch(form, QStringLiteral("form"));
        // Each target function answers true, meaning the element was found. It logs under its name
        // without the last six characters, so "focusTarget" gives "focus".
        for (const char* function : {"focusTarget", "clickTarget", "selectTarget"}) {
            const QString name = QString::fromLatin1(function);
            form.answers.insert(QStringLiteral("forms.") + name, [this, name](const QJsonArray& arguments) {
                log.add(name.chopped(6) + u' ' + joined(arguments));
                return shell::ScriptResult{shell::ScriptOutcome::Value, true, {}};
            });
        }
        // The tab's document HTML is whatever the test has put in sourceHtml.
        tab.answers.insert(QStringLiteral("forms.documentHtml"), [this](const QJsonArray&) {
            return shell::ScriptResult{shell::ScriptOutcome::Value, sourceHtml, {}};
        });
        // The hidden page renders the HTML it was given: its body's HTML, and its text without the tags.
        hidden.answers.insert(QStringLiteral("forms.renderedBody"), [this](const QJsonArray&) {
            const QString written = hidden.currentHtml;
            // Every render is recorded, so the tests can count how often a fragment was read.
            writtenFragments << written;
            QString html = written;
            html.remove(QStringLiteral("<BODY>")).remove(QStringLiteral("</BODY>"));
            QString plain = html;
            // A rough strip of tags that serves as the body's text.
            plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            const QVariantMap body{{"url", hidden.currentUrl.toString()},
                                   {"ready", "complete"},
                                   {"html", html},
                                   {"text", plain}};
            return shell::ScriptResult{shell::ScriptOutcome::Value, body, {}};
        });
        // The fragment file lives in the temporary home.
        fragmentPath = home.root() + QStringLiteral("/webdata.html");
        // The runner answers F8, F9 and F10 through hotKeys; its last tool is left empty here.
        runner = std::make_unique<ModuleRunner>(context(), module,
                                                RunnerTools{clipboard, input, &hidden, fragmentPath, {}});
    }

    shell::ShellContext context() {
        return {pages, dialogsWithEvents, nullptr, menu, toolbar, &accountToolbar, status, hotKeys, settings};
    }

    // Makes a nameless module current, which puts the pointer back at the first step.
    void useModule(const QString& mode, const QList<ModuleStep>& steps) {
        module.setModule(FormModule{{}, mode, QStringLiteral("不支持"), steps});
    }

    // The module's mode changed in place, without making a module current (which would move the pointer).
    void changeMode(const QString& mode) {
        // Rebuilds the text from the current forum type and steps, with the new mode, and amends
        // it.
        module.amendText(buildModuleText(FormModule{{}, mode, module.forumType(), module.module().steps}));
    }

    // The pointer moved on by count steps in manual mode, then the log and the messages cleared.
    void performStepsBefore(int count) {
        // Remembers the mode, so the module can be put back in it after the manual presses.
        const QString mode = module.mode();
        changeMode(QStringLiteral("1"));
        for (int i = 0; i < count; ++i) {
            // In manual mode, each F8 performs one step and moves the pointer on by seven fields.
            press(HotKey::F8);
        }
        changeMode(mode);
        // The preparation's log entries and messages must not count in the test.
        log.clear();
        dialogs.messages.clear();
    }

    // A press reaches the runner only through the dispatcher, as a real hot key does.
    void press(HotKey key) { hotKeys.dispatch(key); }

    qg::testing::TempHome home;
    qg::testing::FakePageProvider pages;
    FakePage tab;
    FakePage form;
    FakePage hidden;
    DialogsWithEvents dialogsWithEvents;
    qg::testing::ScriptedDialogs& dialogs = dialogsWithEvents.scripted;
    shell::MainMenu menu;
    shell::ToolbarActions toolbar;
    QToolBar accountToolbar;
    shell::HotKeyDispatcher hotKeys{dialogsWithEvents, nullptr};
    platform::QuillgateSettings settings;
    // Records every text shown on the status line, in order.
    struct Status final : shell::StatusLine {
        void showStatusText(const QString& text) override { texts << text; }
        QStringList texts;
    } status;
    // One log for clipboard, input and page actions, so the order across them is checked.
    RunLog log;
    LoggedClipboard clipboard{log};
    LoggedInput input{log};
    CurrentModule module;
    QString fragmentPath;
    QString sourceHtml;
    QStringList writtenFragments;
    std::unique_ptr<ModuleRunner> runner;
};

// ---- F8 over modes, pointer positions and step kinds --------------------------------------------------

struct RunCase {
    const char* name;
    const char* mode;
    QList<ModuleStep> steps;
    int stepsBefore;  // performed in manual mode before the press
    QStringList expectedLog;
    // How many times "填写完了！" is shown.
    int expectedDoneMessages;
    // One plus seven fields for each step moved past: 1 at the start, 8 after the first step, 15
    // after the second.
    int expectedPointer;
};

// Prints a case by its name in failure output.
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class RunStepsTest : public ModuleRunnerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunStepsTest, OnePressOfF8) {
    const RunCase& c = GetParam();
    useModule(QString::fromUtf8(c.mode), c.steps);
    // The steps before are performed in manual mode whatever the case's mode; then the mode is put
    // back.
    performStepsBefore(c.stepsBefore);
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), c.expectedLog);
    EXPECT_EQ(dialogs.messageTexts(), QStringList(c.expectedDoneMessages, kDone));
    EXPECT_EQ(runner->stepPointer(), c.expectedPointer);
}

// Worked pointers: one step done in a one-step module leaves 8. With no step left in manual mode,
// a press shows the done message and the pointer stays. A semi-automatic press runs from the
// pointer to the end, so from step 2 of 3 it ends at 22. In manual mode, an empty or unknown
// operation is passed over without acting. With no mode, nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Modes, RunStepsTest,
    ::testing::Values(
        RunCase{"ManualFillWithValue", "1", {kFillValue}, 0, kFillValueLog, 0, 8},
        RunCase{"ManualFillFromSelection", "1", {kFillSelection}, 0, kFillSelectionLog, 0, 8},
        RunCase{"ManualClick", "1", {kClick}, 0, kClickLog, 0, 8},
        RunCase{"ManualSelect", "1", {kSelect}, 0, kSelectLog, 0, 8},
        RunCase{"ManualSecondStep", "1", {kClick, kSelect}, 1, kSelectLog, 0, 15},
        RunCase{"ManualEmptyOperationIsPassedOver", "1", {kNoOperation, kClick}, 0, {}, 0, 8},
        RunCase{"ManualOtherOperationIsPassedOver", "1", {kOtherOperation}, 0, {}, 0, 8},
        RunCase{"ManualNoStepLeft", "1", {kClick}, 1, {}, 1, 8},
        RunCase{"ManualModuleWithoutSteps", "1", {}, 0, {}, 1, 1},
        RunCase{"SemiWholeRun", "2", {kFillValue, kClick}, 0, kFillValueLog + kClickLog, 0, 15},
        RunCase{"SemiFromStep2Of3", "2", {kClick, kSelect, kFillValue}, 1, kSelectLog + kFillValueLog, 1, 22},
        RunCase{"SemiAfterACompleteRun", "2", {kClick, kSelect, kNoOperation}, 3, {}, 3, 22},
        RunCase{"SemiEmptyOperationStillCounts", "2", {kNoOperation, kSelect}, 0, kSelectLog, 0, 15},
        RunCase{"SemiModuleWithoutSteps", "2", {}, 0, {}, 0, 1},
        RunCase{"NoModeDoesNothing", "", {kClick}, 0, {}, 0, 1}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// ---- The pointer over several presses -------------------------------------------------------------------

TEST_F(ModuleRunnerTest, ManualModeStartsAgainWhenTheFormBeginsLoading) {
    useModule(QStringLiteral("1"), {kClick, kSelect});
    // Two presses perform both steps; the third finds none left and shows the done message.
    press(HotKey::F8);
    press(HotKey::F8);
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kClickLog + kSelectLog);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kDone});
    // A new load of the form puts the pointer back at the first step.
    emit form.loadStarted();
    emit form.loadFinished(true);
    EXPECT_EQ(runner->stepPointer(), 1);
    log.clear();
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kClickLog);
}

TEST_F(ModuleRunnerTest, AModuleMadeCurrentStartsAtItsFirstStep) {
    useModule(QStringLiteral("1"), {kClick, kSelect, kFillValue});
    press(HotKey::F8);
    press(HotKey::F8);
    // The same module loaded, saved or confirmed again: the next key performs step 1, not step 3.
    module.setText(module.text());
    log.clear();
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kClickLog);
    // Back at 8: step 1 was performed again.
    EXPECT_EQ(runner->stepPointer(), 8);
    // Another module: its first step; F9 has no step before it.
    module.setModule(FormModule{{}, QStringLiteral("1"), {}, {kSelect}});
    log.clear();
    // Right after a module is made current, F9 has no performed step to refill.
    press(HotKey::F9);
    EXPECT_EQ(log.entries(), QStringList());
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kSelectLog);
}

TEST_F(ModuleRunnerTest, AKeyWhileTheFormIsLoadingWaitsForItThenPerformsTheFirstStep) {
    useModule(QStringLiteral("1"), {kClick, kSelect});
    press(HotKey::F8);
    emit form.loadStarted();
    // The load ends during the runner's wait, so the wait is held and the step goes ahead.
    input.beforeWait = [this] { emit form.loadFinished(true); };
    log.clear();
    press(HotKey::F8);
    // A press while the form loads first waits up to 15000 for it.
    EXPECT_EQ(log.entries(), QStringList{"wait 15000 held"} + kClickLog);
    EXPECT_EQ(runner->stepPointer(), 8);

    // A page that does not finish in time: nothing is performed, and the status line says why.
    emit form.loadStarted();
    input.beforeWait = nullptr;
    log.clear();
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), QStringList{"wait 15000 timed out"});
    // After the load that began, the pointer is at the first step, and no step is performed.
    EXPECT_EQ(runner->stepPointer(), 1);
    EXPECT_EQ(status.texts.value(status.texts.size() - 1), QStringLiteral("右侧网页还在载入，请稍后再按"));
}

TEST_F(ModuleRunnerTest, WhileTheFormIsHiddenTheKeysDoNothingAndTheStatusLineSaysWhy) {
    bool shown = false;
    // The runner is replaced by one whose visibility check reads shown, which is false for now.
    runner.reset();
    runner = std::make_unique<ModuleRunner>(
        context(), module, RunnerTools{clipboard, input, &hidden, fragmentPath, [&shown] { return shown; }});
    useModule(QStringLiteral("1"), {kFillValue});
    press(HotKey::F8);
    press(HotKey::F9);
    press(HotKey::F10);
    module.clear();
    press(HotKey::F8);  // not even "没有模块！"
    EXPECT_EQ(log.entries(), QStringList());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(runner->stepPointer(), 1);
    // Four presses give four status lines; the visibility check comes before the no-module
    // message.
    EXPECT_EQ(status.texts,
              QStringList(4, QStringLiteral("发帖模式未打开：F8、F9、F10 只在右侧浏览器显示时起作用")));
    shown = true;
    // Once the form is shown, a module made current runs as usual.
    useModule(QStringLiteral("1"), {kFillValue});
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kFillValueLog);
}

TEST_F(ModuleRunnerTest, AStepWhoseElementIsMissingSaysSoAndAFillPastesNothing) {
    useModule(QStringLiteral("1"), {kClick, kFillValue});
    for (const char* function : {"forms.clickTarget", "forms.focusTarget"}) {
        // The form now reports both elements as not found.
        form.answers.insert(QString::fromLatin1(function), [](const QJsonArray&) {
            return shell::ScriptResult{shell::ScriptOutcome::Value, false, {}};
        });
    }
    press(HotKey::F8);
    press(HotKey::F8);
    // A focus that failed pastes nothing.
    EXPECT_EQ(form.actions.filter(QStringLiteral("paste")), QStringList());
    EXPECT_EQ(status.texts,
              (QStringList{QStringLiteral("第1步：右侧网页上没有找到 id 为“send”的 INPUT 元素"),
                           QStringLiteral("第2步：右侧网页上没有找到 name 为“user”的 INPUT 元素")}));
    // The user's clipboard is given back even though nothing was pasted.
    EXPECT_EQ(log.entries().last(), QStringLiteral("clipboard restored the user's"));
    // Both steps count as done though their elements were missing, so the pointer is at 15.
    EXPECT_EQ(runner->stepPointer(), 15);
}

TEST_F(ModuleRunnerTest, AFormThatBeginsLoadingDuringAStepEndsTheRunAtTheFirstStep) {
    useModule(QStringLiteral("2"), {kSelect, kClick, kFillValue});
    // The click starts a load of the form in the middle of the semi-automatic run.
    form.answers.insert(QStringLiteral("forms.clickTarget"), [this](const QJsonArray&) {
        log.add(QStringLiteral("click, the form begins loading"));
        emit form.loadStarted();
        return shell::ScriptResult{shell::ScriptOutcome::Value, true, {}};
    });
    press(HotKey::F8);
    // The fill after the click never runs, and no done message follows.
    EXPECT_EQ(log.entries(), kSelectLog + QStringList{"click, the form begins loading"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(runner->stepPointer(), 1);
}

TEST_F(ModuleRunnerTest, AFormThatBeginsLoadingWhileAMessageIsOpenEndsTheRun) {
    useModule(QStringLiteral("2"), {kClick, kSelect});
    performStepsBefore(2);
    // The first "填写完了！" is open when the form begins loading; the run does not go on with step 1.
    dialogsWithEvents.whileMessageOpen = [this] { emit form.loadStarted(); };
    press(HotKey::F8);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kDone});
    EXPECT_EQ(log.entries(), QStringList());
    // The load put the pointer back at the first step.
    EXPECT_EQ(runner->stepPointer(), 1);
}

// ---- Pages without a document ---------------------------------------------------------------------------

TEST_F(ModuleRunnerTest, WithoutADocumentInTheRightHandBrowserTheKeysDoNothing) {
    useModule(QStringLiteral("1"), {kFillValue, kClick});
    press(HotKey::F8);
    log.clear();
    // An empty URL means the form has no document.
    form.currentUrl = QUrl();
    press(HotKey::F8);
    press(HotKey::F9);
    // The semi-automatic mode is held back the same way.
    changeMode(QStringLiteral("2"));
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), QStringList());
    // Still 8, from the first press.
    EXPECT_EQ(runner->stepPointer(), 8);
    // No right-hand page at all behaves the same.
    pages.right = nullptr;
    press(HotKey::F8);
    EXPECT_EQ(runner->stepPointer(), 8);
}

TEST_F(ModuleRunnerTest, AFillFromASelectionWithoutATabPastesNothingButCounts) {
    useModule(QStringLiteral("1"), {kFillSelection, kFillSelection});
    // The first fill has no selected tab; for the second, the tab has no document.
    pages.selectedTab = nullptr;
    press(HotKey::F8);
    tab.currentUrl = QUrl();
    pages.selectedTab = &tab;
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), QStringList());
    // Both fills count though nothing was pasted: 15 after two.
    EXPECT_EQ(runner->stepPointer(), 15);
}

// ---- F9 -------------------------------------------------------------------------------------------------

TEST_F(ModuleRunnerTest, F9RefillsTheStepPerformedLastFromTheSelection) {
    useModule(QStringLiteral("1"), {kFillValue, kClick});
    press(HotKey::F9);  // no step performed yet
    EXPECT_EQ(log.entries(), QStringList());
    press(HotKey::F8);
    log.clear();
    // The browser's copy reaches the clipboard while the runner waits for it.
    input.beforeWait = [this] { ++clipboard.changes; };
    // F9 runs the last step again from the tab's selection, even though the step has a value of
    // its own.
    const QStringList refill{"clipboard saved",
                             "tab copy",
                             "pause 100",
                             "wait 1000 held",
                             "focus INPUT|name|user",
                             "pause 100",
                             "form paste",
                             "wait 1000 held",
                             "clipboard restored the user's"};
    // Each F9 refills the same step; the pointer does not move.
    for (int i = 0; i < 2; ++i) {
        press(HotKey::F9);
        EXPECT_EQ(log.entries(), refill) << "press " << i + 1;
        log.clear();
    }
    EXPECT_EQ(runner->stepPointer(), 8);
    // A new load of the form forgets the last performed step, so F9 then does nothing and shows
    // nothing.
    emit form.loadStarted();
    emit form.loadFinished(true);
    log.clear();
    press(HotKey::F9);
    EXPECT_EQ(log.entries(), QStringList());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// ---- No module ------------------------------------------------------------------------------------------

TEST_F(ModuleRunnerTest, WithoutAModuleOrARunnerTheKeysAnswerNoModule) {
    press(HotKey::F8);
    press(HotKey::F10);
    useModule(QStringLiteral("1"), {kClick});
    runner.reset();  // the dispatcher has no handler any more
    press(HotKey::F9);
    // F8 and F10 without a module, and F9 without a runner, all give the same message.
    EXPECT_EQ(dialogs.messageTexts(), QStringList(3, QStringLiteral("没有模块！")));
    EXPECT_EQ(log.entries(), QStringList());
}

// ---- The fully automatic run over the module's data table -----------------------------------------------

TEST_F(ModuleRunnerTest, FullyAutomaticRunsOverTheTableWithoutTheClipboardAndWritesTheResults) {
    ASSERT_TRUE(QDir().mkpath(moduleFolder()));
    // The data table is found by the module's name and holds the column "标题" and two rows.
    qg::testing::putFileBytes(moduleFolder() + QStringLiteral("/发帖.csv"),
                              text::toGbk(QStringLiteral("标题\n一\n二\n")));
    // The form takes all of a row's steps in one call. The log keeps the first step's value, where
    // {{标题}} has been replaced by the row's cell.
    form.answers.insert(QStringLiteral("forms.performSteps"), [this](const QJsonArray& arguments) {
        log.add(QStringLiteral("perform ") + arguments.at(0).toArray().at(0).toArray().at(1).toString());
        return shell::ScriptResult{shell::ScriptOutcome::Value, QVariantMap{{"missing", -1}}, {}};
    });
    module.setModule(FormModule{QStringLiteral("发帖"),
                                QStringLiteral("3"),
                                QStringLiteral("不支持"),
                                {step("填写", "{{标题}}", "name", "title", "INPUT"), kClick}});
    // Each row waits for a load of the form before its steps are performed.
    const auto pageLoads = [this] {
        emit form.loadStarted();
        emit form.loadFinished(true);
        form.releaseAnswers();  // the steps' answer, if they were asked for
    };
    const QString results = QDir::toNativeSeparators(moduleFolder() + QStringLiteral("/发帖.result.csv"));

    // In mode "3", F8 starts a run over the table instead of a step.
    press(HotKey::F8);
    ASSERT_NE(runner->tableRun(), nullptr);
    pageLoads();
    pageLoads();
    // Two loads bring the run to row 2 of 2.
    EXPECT_EQ(status.texts.last(), QStringLiteral("第 2 / 2 行"));
    press(HotKey::F8);  // stops once this row has ended
    EXPECT_EQ(status.texts.last(), QStringLiteral("第 2 / 2 行完成后停止"));
    // The stop waits for the row, so the run still ends with both rows done.
    pageLoads();
    pageLoads();
    // Each row loads the form's address afresh and performs its steps once.
    EXPECT_EQ(log.entries(), (QStringList{"form load http://127.0.0.1/form.html", "perform 一",
                                          "form load http://127.0.0.1/form.html", "perform 二"}));
    EXPECT_EQ(status.texts.last(),
              QStringLiteral("全自动完成 2 行：成功 2 行，失败 0 行；结果见 ") + results);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The results file has one row per table row: its number, the outcome, an empty third column,
    // then the row's cells.
    const TableParse written = parseDataTable(decodeTableText(qg::testing::fileBytes(results)));
    ASSERT_TRUE(written.table);
    EXPECT_EQ(written.table->rows, (QList<QStringList>{{"1", "成功", "", "一"}, {"2", "成功", "", "二"}}));

    // A second run, stopped during its first row.
    log.clear();
    press(HotKey::F8);
    // Row 1 runs; the F8 that follows asks the run to stop, and the next load ends it.
    pageLoads();
    press(HotKey::F8);
    pageLoads();
    EXPECT_EQ(status.texts.last(),
              QStringLiteral("全自动已停止（已按要求停止）：运行了 1 / 2 行，成功 1 行，失败 0 "
                             "行；结果见 ") +
                  results);
    EXPECT_EQ(log.entries(), (QStringList{"form load http://127.0.0.1/form.html", "perform 一"}));
}

TEST_F(ModuleRunnerTest, FullyAutomaticRefusesToStartWhatCannotRunAndSaysWhy) {
    ASSERT_TRUE(QDir().mkpath(moduleFolder()));
    const QString table = moduleFolder() + QStringLiteral("/m.csv");
    const QString shown = QDir::toNativeSeparators(table);
    const ModuleStep fillTitle = step("填写", "{{标题}}", "name", "title", "INPUT");
    const struct {
        const char* name;
        QString moduleName;
        const char* tableText;  // nullptr: no table file
        bool formLoaded;
        QString expected;
    } cases[] = {
        {"NoName",
         {},
         "标题\nx\n",
         true,
         "全自动按模块名称找数据表（Module/模块名称.csv）：请先在模块管理中保存或载入模块。"},
        {"NoForm", "m", "标题\nx\n", false,
         "请先在右侧浏览器打开要填写的网页：全自动每一行都从这个网址开始。"},
        {"NoTable", "m", nullptr, true,
         "没有找到数据表：" + shown + "\n第一行写列名，步骤的值里用 {{列名}} 引用。"},
        {"OpenQuote", "m", "标题\n\"x\n", true, shown + "：数据表第2行的双引号没有配对"},
        {"NoRows", "m", "标题\n", true, "数据表只有列名，没有要填写的行：" + shown},
        {"UnknownColumn", "m", "名称\nx\n", true, "第1步的值引用了数据表中没有的列“标题”"},
    };
    // Each case starts from a fresh table file and module. Its press must show one message, start
    // no run and act on no page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(table);
        if (c.tableText != nullptr) {
            qg::testing::putFileBytes(table, QByteArray(c.tableText));
        }
        form.currentUrl = c.formLoaded ? QUrl(QStringLiteral("http://127.0.0.1/form.html")) : QUrl();
        // The forum type is empty here; only the name and the table matter.
        module.setModule(FormModule{c.moduleName, QStringLiteral("3"), {}, {fillTitle, kClick}});
        dialogs.messages.clear();
        press(HotKey::F8);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.expected});
        EXPECT_EQ(runner->tableRun(), nullptr);
        EXPECT_EQ(log.entries(), QStringList());
    }
}

// ---- The semi-automatic fill's fragment -----------------------------------------------------------------

struct CutCase {
    const char* name;
    const char* sourceHtml;
    const char* prefix;
    const char* suffix;
    const char* expectedFile;          // what the fragment file holds afterwards
    const char* expectedClipboard;     // the clipboard's HTML and text
    const char* expectedStoredPrefix;  // the step's prefix in the current module afterwards
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class FragmentCutTest : public ModuleRunnerTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(FragmentCutTest, TheFragmentIsCutRenderedAndPasted) {
    const CutCase& c = GetParam();
    sourceHtml = QString::fromUtf8(c.sourceHtml);
    // A fill with no value and a prefix and suffix into an iframe, followed by a click.
    useModule(QStringLiteral("2"), {step("填写", "", "id", "editor", "IFRAME", c.prefix, c.suffix), kClick});
    press(HotKey::F8);
    const QString file = QString::fromUtf8(c.expectedFile);
    EXPECT_EQ(writtenFragments, QStringList(2, file)) << "read as complete twice";
    // The fragment file is read back as GBK.
    QFile scratch(fragmentPath);
    ASSERT_TRUE(scratch.open(QIODevice::ReadOnly));
    EXPECT_EQ(text::fromGbk(scratch.readAll()), file);
    EXPECT_EQ(hidden.currentUrl.scheme(), QStringLiteral("about")) << "never a file's address";
    // The hidden page is given HTML, never made to load a file.
    EXPECT_TRUE(hidden.actions.filter(QStringLiteral("load ")).isEmpty());
    // The clipboard gets the fragment's HTML and text, the fill pastes it, then the click runs.
    EXPECT_EQ(log.entries(),
              QStringList({"clipboard saved",
                           QStringLiteral("clipboard html ") + QString::fromUtf8(c.expectedClipboard),
                           "pause 100", "focus IFRAME|id|editor", "pause 100", "form paste", "wait 1000 held",
                           "clipboard restored the user's"}) +
                  kClickLog);
    // Field 4 is the first step's prefix as the current module holds it after the run.
    EXPECT_EQ(module.fields().at(4), QString::fromUtf8(c.expectedStoredPrefix));
    EXPECT_EQ(module.fields().at(7), QStringLiteral("点击")) << "the second step keeps its place";
    // Both steps done: 15.
    EXPECT_EQ(runner->stepPointer(), 15);
}

// Worked cuts: the text between the first match of the prefix and the suffix after it is wrapped
// in <BODY>. Line breaks in the source and the prefix do not stop a match and are dropped from the
// cut, and the stored prefix loses them too. Case is ignored, so "<td>" first matches "<TD>".
INSTANTIATE_TEST_SUITE_P(
    Cuts, FragmentCutTest,
    ::testing::Values(CutCase{"PlainMatch", "<p>姓名：<b>张三</b>。</p>", "姓名：", "。",
                              "<BODY><b>张三</b></BODY>", "<b>张三</b> | 张三", "姓名："},
                      CutCase{"PrefixAndFragmentSpanLineBreaks",
                              "<div>前缀\r\n开始<i>一</i>\n二\r三结束</div>", "前缀\r\n开始", "结束",
                              "<BODY><i>一</i>二三</BODY>", "<i>一</i>二三 | 一二三", "前缀开始"},
                      CutCase{"CaseIsIgnoredAndTheFirstMatchWins", "<TD>A</TD><td>B</td>", "<td>", "</td>",
                              "<BODY>A</BODY>", "A | A", "<td>"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleRunnerTest, ASemiAutomaticFillWithAValueTakesTheValue) {
    sourceHtml = QStringLiteral("<p>x</p>");
    useModule(QStringLiteral("2"), {step("填写", "abc", "name", "user", "INPUT", "<p>", "</p>")});
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kFillValueLog);
    // A value wins over the pattern: the tab is not asked for its source, and nothing is rendered.
    EXPECT_TRUE(tab.calls.isEmpty());
    EXPECT_TRUE(writtenFragments.isEmpty());
}

TEST_F(ModuleRunnerTest, APatternThatDoesNotCompileIsReportedAndNothingIsPasted) {
    sourceHtml = QStringLiteral("<p>x</p>");
    // "(" does not compile as a regular expression.
    useModule(QStringLiteral("2"), {kClick, step("填写", "", "name", "user", "INPUT", "(", "</p>")});
    press(HotKey::F8);
    // Step 1 runs; step 2 stops the run with one message.
    EXPECT_EQ(log.entries(), kClickLog);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith(QStringLiteral("第2步的正则表达式有误")))
        << dialogs.messageTexts().first().toStdString();
    EXPECT_TRUE(writtenFragments.isEmpty());
    EXPECT_EQ(runner->stepPointer(), 8) << "the step keeps its place";
}

TEST_F(ModuleRunnerTest, AFillWhosePatternFindsNothingSaysWhichStepAndKeepsItsPlace) {
    sourceHtml = QStringLiteral("<p>nothing here</p>");
    useModule(QStringLiteral("2"),
              {kClick, step("填写", "", "name", "user", "INPUT", "start", "end"), kSelect});
    press(HotKey::F8);
    EXPECT_EQ(log.entries(), kClickLog);
    EXPECT_TRUE(writtenFragments.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no dialog per step";
    // A pattern that matches nothing is reported on the status line, not in a dialog.
    EXPECT_EQ(status.texts,
              QStringList{QStringLiteral("第2步：当前标签页中“start”与“end”之间没有内容，未填写")});
    EXPECT_EQ(runner->stepPointer(), 8);
    // Once the tab shows what the pattern wants, the next press goes on from that step.
    sourceHtml = QStringLiteral("<p>startXend</p>");
    log.clear();
    press(HotKey::F8);
    // The next press starts from step 2 and fills "X"; the click of step 1 is not done again.
    EXPECT_EQ(writtenFragments.value(0), QStringLiteral("<BODY>X</BODY>"));
    EXPECT_EQ(log.entries().filter(QStringLiteral("click")), QStringList());
    // The select of step 3 ran too, so the pointer ends at 22.
    EXPECT_EQ(runner->stepPointer(), 22);
}

TEST_F(ModuleRunnerTest, AModuleReplacedWhileTheSourceIsReadKeepsItsOwnPattern) {
    const QString replacement = QStringLiteral("2|$|不支持|@|");
    // The module is replaced while the tab's source is being read.
    tab.answers.insert(QStringLiteral("forms.documentHtml"), [this, replacement](const QJsonArray&) {
        module.setText(replacement);  // the manager's save, during the wait for the page's answer
        return shell::ScriptResult{shell::ScriptOutcome::Value, QStringLiteral("<p>\r\nx</p>"), {}};
    });
    useModule(QStringLiteral("2"), {step("填写", "", "id", "a", "INPUT", "<p>\r\n", "</p>")});
    press(HotKey::F8);
    // The run does not write its step back over the new module.
    EXPECT_EQ(module.text(), replacement);
    // The cut still uses the old step's pattern, line break and all.
    EXPECT_EQ(writtenFragments.value(0), QStringLiteral("<BODY>x</BODY>"));
}

TEST_F(ModuleRunnerTest, EveryRenderShowsTheFragmentAfreshUnderANewAddress) {
    sourceHtml = QStringLiteral("<p>一</p><q>二</q>");
    useModule(QStringLiteral("2"), {step("填写", "", "id", "a", "INPUT", "<p>", "</p>"),
                                    step("填写", "", "id", "b", "INPUT", "<q>", "</q>")});
    press(HotKey::F8);
    // One HTML load for each fill.
    const QStringList loads = hidden.actions.filter(QStringLiteral("html "));
    ASSERT_EQ(loads.size(), 2);
    // The two renders have different addresses.
    EXPECT_NE(loads.at(0), loads.at(1));
    // Each fragment is read twice, once for each of the two fills.
    EXPECT_EQ(writtenFragments,
              QStringList({"<BODY>一</BODY>", "<BODY>一</BODY>", "<BODY>二</BODY>", "<BODY>二</BODY>"}));
}

// The engine takes a document as one data: address of limited size: a fragment that does not fit is not
// rendered (the page would stay empty without a word), the status line says why and where the fragment is.
TEST_F(ModuleRunnerTest, AFragmentTooLargeForThePageSaysSoAndIsKeptInTheScratchFile) {
    // "中" is nine bytes in the address (three escaped UTF-8 bytes); "<BODY>" and "</BODY>" are 23.
    const qsizetype fitting = (shell::kLargestPageHtmlBytes - 23) / 9;
    // The longest fragment that fits, and one character more.
    for (const qsizetype length : {fitting, fitting + 1}) {
        SCOPED_TRACE(length);
        const QString fragment(length, u'中');
        sourceHtml = QStringLiteral("<p>") + fragment + QStringLiteral("</p>");
        useModule(QStringLiteral("2"), {step("填写", "", "id", "a", "INPUT", "<p>", "</p>")});
        log.clear();
        status.texts.clear();
        hidden.actions.clear();
        press(HotKey::F8);
        QFile scratch(fragmentPath);
        ASSERT_TRUE(scratch.open(QIODevice::ReadOnly));
        // The scratch file holds the fragment in either case.
        EXPECT_EQ(text::fromGbk(scratch.readAll()),
                  QStringLiteral("<BODY>") + fragment + QStringLiteral("</BODY>"));
        if (length == fitting) {
            EXPECT_EQ(hidden.actions.filter(QStringLiteral("html ")).size(), 1);
            // Entry 1 follows "clipboard saved"; the HTML and the text are both the plain
            // fragment.
            EXPECT_EQ(log.entries().value(1),
                      QStringLiteral("clipboard html ") + fragment + QStringLiteral(" | ") + fragment);
            EXPECT_TRUE(status.texts.isEmpty()) << status.texts.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(hidden.actions.filter(QStringLiteral("html ")).isEmpty());
            EXPECT_TRUE(log.entries().isEmpty()) << "nothing pasted, the clipboard untouched";
            EXPECT_EQ(status.texts,
                      QStringList{QStringLiteral(
                                      "第1步：截取的内容太大（%1 个字符），无法显示，未填写；内容已存入 %2")
                                      .arg(length)
                                      .arg(fragmentPath)});
            // The fill is not done, so the pointer stays at 1.
            EXPECT_EQ(runner->stepPointer(), 1) << "the step keeps its place";
        }
    }
}

TEST_F(ModuleRunnerTest, AScratchFileThatCannotBeWrittenStillRendersTheFragment) {
    // A scratch path in a folder that does not exist, so the file cannot be written.
    fragmentPath = home.root() + QStringLiteral("/no-such-folder/webdata.html");
    runner.reset();  // first: it lets go of the hot keys when it goes
    runner = std::make_unique<ModuleRunner>(context(), module,
                                            RunnerTools{clipboard, input, &hidden, fragmentPath, {}});
    sourceHtml = QStringLiteral("<p>一</p>");
    useModule(QStringLiteral("2"), {step("填写", "", "id", "a", "INPUT", "<p>", "</p>")});
    press(HotKey::F8);
    EXPECT_EQ(log.entries().value(1), QStringLiteral("clipboard html 一 | 一"));  // after the user's is saved
}

}  // namespace
}  // namespace qg::modules::testing
