// Calls into pages against the fake page: script calls and their answers, the document hook of dragged
// links.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QToolBar>

#include "fake_page.h"
#include "scripted_dialogs.h"
#include "shell/document_hook.h"
#include "shell/shell_context.h"

namespace qg::shell {
namespace {

using qg::testing::FakePage;
using qg::testing::FakePageProvider;

// ---- Script calls ---------------------------------------------------------------------------------------

TEST(ScriptCall, OnlyPlainIdentifiersNameAFunction) {
    // Each of these passes: an ASCII letter, underscore or dollar sign first, with letters or
    // digits after it.
    for (const char* name : {"hook", "frameCount", "_private", "$x", "a1"}) {
        EXPECT_TRUE(isScriptIdentifier(QString::fromUtf8(name))) << name;
    }
    // Each of these fails: the empty name, a leading digit, a dot, brackets, a space, a semicolon,
    // a dash, or a non-ASCII letter. A name like these would change the shape of the generated
    // call instead of naming one function.
    for (const char* name : {"", "1a", "a.b", "a()", "a b", "constructor;alert(1)", "a-b", "ä"}) {
        EXPECT_FALSE(isScriptIdentifier(QString::fromUtf8(name))) << name;
    }
}

TEST(ScriptCall, TheSourceCallsTheDispatcherWithLiteralsOnly) {
    // The first argument holds a quote followed by a statement.
    const ScriptCall call{
        ScriptModule::Forms, QStringLiteral("fill"), {QStringLiteral("\"); alert(1); (\""), 2}};
    const QString source = scriptSource(call);
    // Expected: the quote escaped inside one JSON string literal, the module written as its
    // lower-case name, and the number written bare, all passed in a single array to qg.call.
    EXPECT_TRUE(
        source.contains(QStringLiteral("qg.call(\"forms\", \"fill\", [\"\\\"); alert(1); (\\\"\",2])")))
        << source.toStdString();
}

// One row of the answer table: the raw value handed back by the page script, and the outcome,
// value and error expected from it.
struct AnswerCase {
    const char* name;
    QVariant answer;
    ScriptOutcome outcome;
    QVariant value;
    QString error;
};

// Prints only the row's name, so a failing row is reported by name.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class ScriptAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ScriptAnswerTest, ReadsTheDispatchersAnswer) {
    const ScriptResult result = scriptResultFromAnswer(GetParam().answer);
    // Outcomes are compared by name, so a mismatch prints readable text.
    EXPECT_EQ(scriptOutcomeName(result.outcome), scriptOutcomeName(GetParam().outcome));
    EXPECT_EQ(result.value, GetParam().value);
    EXPECT_EQ(result.error, GetParam().error);
}

// A map with ok true gives Value with its value, or a null value when value is absent. A map with
// ok false gives ScriptError with its error text. Anything that is not a map, including an invalid
// variant, counts as PageGone.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptAnswerTest,
    ::testing::Values(
        AnswerCase{"Value", QVariantMap{{"ok", true}, {"value", 5}}, ScriptOutcome::Value, 5, {}},
        AnswerCase{"UndefinedValue", QVariantMap{{"ok", true}}, ScriptOutcome::Value, {}, {}},
        AnswerCase{"Refused",
                   QVariantMap{{"ok", false}, {"error", "no function core.x"}},
                   ScriptOutcome::ScriptError,
                   {},
                   QStringLiteral("no function core.x")},
        // The document went away on the way: the engine answers with nothing.
        AnswerCase{"Nothing", QVariant(), ScriptOutcome::PageGone, {}, {}},
        AnswerCase{"NotAnAnswer", QVariant(QStringLiteral("text")), ScriptOutcome::PageGone, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Document hook --------------------------------------------------------------------------------------

class DocumentHookTest : public ::testing::Test {
protected:
    // Both pages answer hook.hook with true and are watched before any test body runs. Each gets a
    // loopback URL, so each has a document that can be hooked.
    DocumentHookTest() {
        for (FakePage* page : {&first, &second}) {
            page->answers.insert(QStringLiteral("hook.hook"), FakePage::answerWith(true));
            hook.watch(page);
        }
        first.currentUrl = QUrl(QStringLiteral("http://127.0.0.1/first.html"));
        second.currentUrl = QUrl(QStringLiteral("http://127.0.0.1/second.html"));
    }

    // Waits until every answer of the pages has been delivered.
    void settle() {
        // The spy is created before the release, so no answer escapes counting. Only held answers
        // are expected. The loop ends when all of them have arrived, or when a second passes with
        // none arriving.
        QSignalSpy answered(&hook, &DocumentHook::hookAnswered);
        const int expected = first.heldAnswerCount() + second.heldAnswerCount();
        first.releaseAnswers();
        second.releaseAnswers();
        while (answered.count() < expected && answered.wait(1000)) {
        }
    }

    static void dragEnd(FakePage& page, const QString& href, int token) {
        // Sends what the page script sends at the end of a drag: module hook, event dragEnded, and
        // the href and token as arguments.
        emit page.scriptEvent(QStringLiteral("hook"), QStringLiteral("dragEnded"), {href, token});
    }

    int tokenOf(const FakePage& page, int call = -1) const {
        // The token is the first argument of a recorded call, by default the last call made; this
        // is the token the hook gave that page.
        const ScriptCall& made = call < 0 ? page.calls.last() : page.calls.at(call);
        return made.arguments.at(0).toInt();
    }

    FakePage first;
    FakePage second;
    DocumentHook hook;
    QStringList dragged;
    // Records each reported href. The hook is the connection's context, so the recording ends when
    // the hook is destroyed.
    QMetaObject::Connection recording = QObject::connect(&hook, &DocumentHook::linkDragged, &hook,
                                                         [this](const QString& href) { dragged << href; });
};

TEST_F(DocumentHookTest, TheHookedDocumentReportsItsDraggedLinks) {
    hook.hook(&first);
    settle();
    // Hooking a page sends it exactly one call, hook.hook, and after the true answer that page is
    // the hooked one.
    ASSERT_EQ(first.callNames(), QStringList({"hook.hook"}));
    EXPECT_EQ(hook.hookedPage(), &first);

    dragEnd(first, QStringLiteral("http://127.0.0.1/b.html"), tokenOf(first));
    dragEnd(first, QString(), tokenOf(first));  // a drag of no link
    // A drag with no link is still reported, as an empty string.
    EXPECT_EQ(dragged, QStringList({"http://127.0.0.1/b.html", ""}));
}

TEST_F(DocumentHookTest, OnlyTheDocumentHookedLastReports) {
    hook.hook(&first);
    settle();
    const int firstToken = tokenOf(first);
    hook.hook(&second);
    settle();
    EXPECT_EQ(hook.hookedPage(), &second);

    // None of these four events may report: one from the page hooked earlier, the current page
    // with the earlier token, token zero, and the right token under module core.
    dragEnd(first, QStringLiteral("old"), firstToken);
    dragEnd(second, QStringLiteral("forged"), firstToken);  // a token of another document
    dragEnd(second, QStringLiteral("other event"), 0);
    emit second.scriptEvent(QStringLiteral("core"), QStringLiteral("dragEnded"),
                            {QStringLiteral("x"), tokenOf(second)});
    EXPECT_TRUE(dragged.isEmpty());
    dragEnd(second, QStringLiteral("new"), tokenOf(second));
    EXPECT_EQ(dragged, QStringList({"new"}));
}

// Both hook requests are in flight at once. The first one's answer is delivered last, yet the
// second page stays hooked, so the latest request wins over the latest arrival.
TEST_F(DocumentHookTest, ALateAnswerOfAnEarlierHookDoesNotWin) {
    first.holdAnswers = true;
    second.holdAnswers = true;
    hook.hook(&first);
    hook.hook(&second);
    second.releaseAnswers();
    first.releaseAnswers();  // arrives last, but was asked first
    settle();
    EXPECT_EQ(hook.hookedPage(), &second);
}

TEST_F(DocumentHookTest, APageThatRefusesOrFailsKeepsThePreviousHook) {
    hook.hook(&first);
    settle();
    // A false answer, a page that went away and a crashed renderer each emit hookAnswered exactly
    // once, with false as its second argument, and each leaves the first page hooked.
    for (const auto& answer : {FakePage::answerWith(false), FakePage::answerWith(ScriptOutcome::PageGone),
                               FakePage::answerWith(ScriptOutcome::RendererCrashed)}) {
        second.answers.insert(QStringLiteral("hook.hook"), answer);
        QSignalSpy answered(&hook, &DocumentHook::hookAnswered);
        hook.hook(&second);
        settle();
        ASSERT_EQ(answered.count(), 1);
        EXPECT_FALSE(answered.at(0).at(1).toBool());
        EXPECT_EQ(hook.hookedPage(), &first);
    }
}

TEST_F(DocumentHookTest, APageWithoutADocumentIsNotAsked) {
    // A page with an empty URL gets no call at all, and hooking null leaves no page hooked.
    second.currentUrl = QUrl();
    hook.hook(&second);
    hook.hook(nullptr);
    EXPECT_TRUE(second.calls.isEmpty());
    EXPECT_EQ(hook.hookedPage(), nullptr);
}

TEST_F(DocumentHookTest, AnAnswerForAPageThatIsGoneIsDropped) {
    // The page is destroyed while its answer is still held, so it never becomes hooked, and the
    // later hook of first takes effect.
    auto doomed = std::make_unique<FakePage>();
    doomed->currentUrl = QUrl(QStringLiteral("http://127.0.0.1/doomed.html"));
    doomed->answers.insert(QStringLiteral("hook.hook"), FakePage::answerWith(true));
    doomed->holdAnswers = true;
    hook.hook(doomed.get());
    doomed.reset();  // its held answer goes with it
    hook.hook(&first);
    settle();
    EXPECT_EQ(hook.hookedPage(), &first);
}

}  // namespace
}  // namespace qg::shell
