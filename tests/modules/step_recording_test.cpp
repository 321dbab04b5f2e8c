// Recording: what the user's actions in the right-hand browser make of the step list, and the recorder
// switched on in every page that the browser loads while recording.
#include <gtest/gtest.h>

#include <QVariantList>

#include "fake_page.h"
#include "modules/page_recording.h"
#include "modules/step_recording.h"
#include "utf8_text.h"

namespace qg::modules {
namespace {

using qg::testing::FakePage;
using qg::testing::u8;

// Builds a RecordedAction from UTF-8 literals in the order kind, name, id, tag, value; the value
// defaults to empty, as ticks and clicks carry none.
RecordedAction action(RecordedAction::Kind kind, const char* name, const char* id, const char* tag,
                      const char* value = "") {
    return {kind, u8(name), u8(id), u8(tag), u8(value)};
}

// Builds an expected ModuleStep from operation, value, locator kind, identifier and tag; the two
// braced fields in between stay at their defaults.
ModuleStep step(const char* operation, const char* value, const char* kind, const char* identifier,
                const char* tag) {
    return {u8(operation), u8(value), u8(kind), u8(identifier), {}, {}, u8(tag)};
}

using Kind = RecordedAction::Kind;
using Change = StepListChange::Kind;

TEST(StepRecordingTest, ReportsBecomeActionsAndActionsStepsNamedAsThePickerNamesThem) {
    // A report is a five-entry list: action word, name, id, tag name and value, in that order.
    EXPECT_EQ(RecordedAction::fromReport({"fill", "user", "u", "INPUT", "张三"})->value, u8("张三"));
    EXPECT_EQ(RecordedAction::fromReport({"untick", "", "a", "INPUT", ""})->kind, Kind::Untick);
    // Each of these is refused: an empty list, one with only four entries, an unknown action word
    // ("type"), and an empty tag name.
    for (const QVariantList& bad :
         {QVariantList{}, QVariantList{"fill", "user", "u", "INPUT"},
          QVariantList{"type", "user", "u", "INPUT", "x"}, QVariantList{"fill", "user", "u", "", "x"}}) {
        EXPECT_FALSE(RecordedAction::fromReport(bad));
    }
    // The locator follows the action: a non-empty name gives a "name" step, otherwise "id", even
    // when the id is empty too (the bare A link). A tick becomes 选择 with no value, and a selection
    // keeps its option index as the value.
    const struct {
        RecordedAction action;
        ModuleStep expected;
    } cases[] = {
        {action(Kind::Fill, "user", "u", "INPUT", "张三"), step("填写", "张三", "name", "user", "INPUT")},
        {action(Kind::Fill, "", "editor", "IFRAME", "正文"), step("填写", "正文", "id", "editor", "IFRAME")},
        {action(Kind::Select, "city", "", "SELECT", "2"), step("选择", "2", "name", "city", "SELECT")},
        {action(Kind::Tick, "agree", "a", "INPUT"), step("选择", "", "name", "agree", "INPUT")},
        {action(Kind::Click, "", "send", "INPUT"), step("点击", "", "id", "send", "INPUT")},
        {action(Kind::Click, "", "", "A"), step("点击", "", "id", "", "A")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recordedStep(c.action), c.expected);
    }
}

TEST(StepRecordingTest, AFieldKeepsOneStepWithItsLastValueOnItsPage) {
    // Indexes 0 to 4: user is filled at 0 and again at 2, city is selected at 3, and agree is
    // ticked at 4.
    const QList<ModuleStep> steps{
        step("填写", "张", "name", "user", "INPUT"), step("点击", "", "id", "send", "INPUT"),
        step("填写", "旧", "name", "user", "INPUT"), step("选择", "1", "name", "city", "SELECT"),
        step("选择", "", "name", "agree", "INPUT")};
    // pageStart is the index where the current page's steps begin, and only steps from there on
    // can be replaced. With pageStart 2, the user fill matches index 2 and replaces it; with
    // pageStart 3 that step is out of reach, so the fill is appended at 5, the list's size. A
    // default-built StepListChange ({}) stands for no change.
    const struct {
        const char* name;
        qsizetype pageStart;
        RecordedAction action;
        StepListChange expected;
    } cases[] = {
        {"TypingMoreReplacesTheValueOnThisPage",
         2,
         action(Kind::Fill, "user", "", "INPUT", "张三"),
         {Change::Replace, 2, step("填写", "张三", "name", "user", "INPUT")}},
        {"TheSameFieldOnAnEarlierPageIsLeftAlone",
         3,
         action(Kind::Fill, "user", "", "INPUT", "李四"),
         {Change::Append, 5, step("填写", "李四", "name", "user", "INPUT")}},
        {"TheSameValueChangesNothing", 2, action(Kind::Fill, "user", "", "INPUT", "旧"), {}},
        {"AnotherOption",
         0,
         action(Kind::Select, "city", "", "SELECT", "0"),
         {Change::Replace, 3, step("选择", "0", "name", "city", "SELECT")}},
        {"TickingAgainChangesNothing", 0, action(Kind::Tick, "agree", "", "INPUT"), {}},
        {"ClearingTakesTheTickAway",
         0,
         action(Kind::Untick, "agree", "", "INPUT"),
         {Change::Remove, 4, step("选择", "", "name", "agree", "INPUT")}},
        {"ClearingWhatWasNeverTickedChangesNothing", 0, action(Kind::Untick, "other", "", "INPUT"), {}},
        {"EveryClickIsAStep",
         0,
         action(Kind::Click, "", "send", "INPUT"),
         {Change::Append, 5, step("点击", "", "id", "send", "INPUT")}},
        {"AnotherTagIsAnotherElement",
         0,
         action(Kind::Fill, "user", "", "TEXTAREA", "x"),
         {Change::Append, 5, step("填写", "x", "name", "user", "TEXTAREA")}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the message, since all cases share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordedChange(steps, c.pageStart, c.action), c.expected);
    }
    // A step the user changed meanwhile keeps its other fields.
    QList<ModuleStep> edited{step("填写", "张", "name", "user", "INPUT")};
    // Stands for the user's own edit to the recorded step; a Replace must carry it over rather
    // than rebuild the step from the action.
    edited[0].regexPrefix = u8("前");
    EXPECT_EQ(recordedChange(edited, 0, action(Kind::Fill, "user", "", "INPUT", "张三")).step.regexPrefix,
              u8("前"));
}

// The fake page stands as the right-hand browser. Each recorded action is logged as its tag and
// value, and each page change as "page changed", so one list shows the order of both.
class PageRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.currentUrl = QUrl(QStringLiteral("http://127.0.0.1/form.html"));
        pages.right = &form;
        QObject::connect(&recording, &PageRecording::recorded, &recording,
                         [this](const RecordedAction& a) { events << a.tagName + u' ' + a.value; });
        QObject::connect(&recording, &PageRecording::pageChanged, &recording,
                         [this] { events << QStringLiteral("page changed"); });
    }
    // Sends a report as the page's script would, as an "action" event from the named script
    // module; only the "recorder" module's reports count.
    void report(const QVariantList& arguments, const char* module = "recorder") {
        emit form.scriptEvent(QString::fromLatin1(module), QStringLiteral("action"), arguments);
    }

    qg::testing::FakePageProvider pages;
    FakePage form;
    bool shown = true;
    // The visibility check reads the fixture's shown flag, so a test can hide the right-hand
    // browser between calls.
    PageRecording recording{pages, [this] { return shown; }};
    QStringList events;
};

TEST_F(PageRecordingTest, RecordsWhileOnInEveryPageTheBrowserLoads) {
    // Sent before start, so it must leave no trace in events.
    report({"fill", "user", "", "INPUT", "before"});
    // An empty string means recording started; it also calls recorder.start in the page.
    EXPECT_EQ(recording.start(), QString());
    EXPECT_EQ(form.callNames(), QStringList{"recorder.start"});
    report({"fill", "user", "", "INPUT", "张三"});
    report({"fill", "user", "", "INPUT", "other module"}, "posting");
    report({"nonsense"});
    // A finished load while recording calls recorder.start again for the new document and reports
    // the page change.
    emit form.loadStarted();
    emit form.loadFinished(true);
    EXPECT_EQ(form.callNames(), (QStringList{"recorder.start", "recorder.start"}));
    recording.stop();
    EXPECT_EQ(form.callNames().last(), QStringLiteral("recorder.stop"));
    // After stop, neither a report nor a load adds an event or a script call, so the page still
    // holds three calls.
    report({"click", "", "send", "INPUT", ""});
    emit form.loadFinished(true);
    EXPECT_EQ(events, (QStringList{u8("INPUT 张三"), "page changed"}));
    EXPECT_EQ(form.callNames().size(), 3);
    EXPECT_FALSE(recording.isRecording());
}

TEST_F(PageRecordingTest, NothingIsRecordedWhereTheUserCannotSee) {
    shown = false;
    // The same refusal covers both a hidden browser and a missing right page, and in neither case
    // is any script called.
    const QString refused = u8("录制在右侧浏览器中进行：请先打开发帖模式，让右侧浏览器显示出来。");
    EXPECT_EQ(recording.start(), refused);
    shown = true;
    pages.right = nullptr;
    EXPECT_EQ(recording.start(), refused);
    EXPECT_FALSE(recording.isRecording());
    EXPECT_TRUE(form.calls.isEmpty());
}

}  // namespace
}  // namespace qg::modules
