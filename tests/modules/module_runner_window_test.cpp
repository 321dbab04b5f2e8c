// The module runner and posting mode in the real window: keys typed on the display (F8, F9, F10) fill,
// click and select on a form in the right-hand browser, take texts from the page in the selected tab, and
// turn the pictures of forum-shaped post pages into attachments.
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>
#include <optional>

#include "apps/quillgate_features.h"
#include "common/gbk_text.h"
#include "modules/module_manager_feature.h"
#include "modules/module_manager_window.h"
#include "modules/module_runner.h"
#include "modules/module_runner_feature.h"
#include "modules/module_text.h"
#include "modules/table_run.h"
#include "platform/app_paths.h"
#include "runner_pages.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"
#include "x11_keyboard.h"

namespace qg::modules::testing {
namespace {

using qg::testing::LocalHttpServer;
using shell::BrowserView;

// A picture of one pixel.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Builds a ModuleStep from UTF-8 literals. The parameter order differs from the order of the
// stored fields: the tag is passed fifth but stored last, after prefix and suffix. Callers
// therefore give operation, value, kind, identifier and tag, and then an optional prefix and
// suffix, which default to empty strings.
ModuleStep step(const char* operation, const char* value, const char* kind, const char* identifier,
                const char* tag, const char* prefix = "", const char* suffix = "") {
    return {QString::fromUtf8(operation),  QString::fromUtf8(value),  QString::fromUtf8(kind),
            QString::fromUtf8(identifier), QString::fromUtf8(prefix), QString::fromUtf8(suffix),
            QString::fromUtf8(tag)};
}

// Fixture that opens the shell window with hot keys registered and the posting split view shown,
// and serves every test page from the local server. It counts hot-key dispatches, so that type()
// can wait for each press to be handled before a test checks the page.
class RunnerWindowTest : public shell::testing::ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // Each route is registered before the window opens, so any page a test loads is already
        // served.
        server.route("/form.html", LocalHttpServer::html(kFormPage));
        // Serves the same form as /form.html but delays the reply by 1500 ms. This lets a test
        // press F8 while a load is still in flight.
        qg::testing::HttpReply slow = LocalHttpServer::html(kFormPage);
        slow.delayMs = 1500;
        server.route("/slow-form.html", slow);
        server.route("/editor.html", LocalHttpServer::html(kEditorPage));
        server.route("/source.html", LocalHttpServer::html(kSourcePage));
        server.route("/blank.html", LocalHttpServer::html("<html><body></body></html>"));
        server.route("/discuz.html", LocalHttpServer::html(discuzPostPage("text")));
        server.route("/discuz-files.html", LocalHttpServer::html(discuzPostPage("file")));
        server.route("/phpwind.html", LocalHttpServer::html(kPhpwindPostPage));
        server.route("/post-editor.html", LocalHttpServer::html(kPostEditorPage));
        server.route("/pictures/one.png", {200, "OK", {{"Content-Type", "image/png"}}, kPng});
        // The second picture has the one-pixel PNG with "two" appended, so it is three bytes
        // longer. AFileInputGetsThePictureItself tells the two files apart by this size.
        server.route("/pictures/two.png", {200, "OK", {{"Content-Type", "image/png"}}, kPng + "two"});
        shell::ShellOptions options = defaultOptions();
        // Without registered hot keys, the F8, F9 and F10 presses that xdotool types on the
        // display would never reach the dispatcher.
        options.registerHotKeys = true;
        openWindow(options);
        // The default options may already show the split view. The view is toggled only when it is
        // off, so it ends up on in either case; toggling it unconditionally could hide it.
        if (!window->isSplitView()) {
            window->togglePostingView();
        }
        // Every dispatched press, handled or ignored, raises the counter. The window is the
        // context object, so the connection ends with the window.
        QObject::connect(&window->hotKeyDispatcher(), &shell::HotKeyDispatcher::dispatched, window.get(),
                         [this] { ++presses; });
    }

    ModuleRunner& runner() const { return features->moduleRunner().runner(); }
    BrowserView* right() const { return window->rightBrowser(); }

    // Replaces the current module with an unnamed one. The fully automatic tests instead set a
    // name, and that name matches the data table file they write under Module.
    void useModule(const char* mode, const char* forumType, const QList<ModuleStep>& steps) {
        features->currentModule().setModule(
            FormModule{{}, QString::fromUtf8(mode), QString::fromUtf8(forumType), steps});
    }

    // Loads path into the right-hand browser and waits for it and its frames.
    void loadRight(const QByteArray& path) {
        // waitForLoad only covers the main frame, so the poll below is needed as well.
        right()->page()->load(QUrl(url(path)));
        ASSERT_TRUE(waitForLoad(right(), url(path)));
        // An iframe's document starts as a complete about:blank before its own src arrives. The
        // URL check keeps the test from filling a frame that has not loaded yet.
        ASSERT_TRUE(waitFor([&] {
            return evaluate(right(),
                            "Array.from(document.querySelectorAll('iframe')).every("
                            "f => f.contentDocument && f.contentDocument.readyState === 'complete' "
                            "&& f.contentDocument.URL !== 'about:blank')")
                .toBool();
        }));
    }

    // The new tab becomes the selected one. Semi-automatic steps and F9 take their text from that
    // tab's page. EXPECT is used instead of ASSERT because gtest's fatal assertions only work in
    // functions that return void.
    BrowserView* openSource() {
        window->openInNewTab(url("/source.html"));
        BrowserView* source = window->tabs().selectedBrowser();
        EXPECT_TRUE(waitForLoad(source, url("/source.html")));
        return source;
    }

    // Runs script in the page's own world and waits for its value.
    QVariant evaluate(BrowserView* browser, const QString& script) {
        // The answer lives in shared memory owned by the callback too. If the wait times out and
        // evaluate returns, a late callback still writes into live storage rather than into a dead
        // stack frame.
        auto answer = std::make_shared<std::optional<QVariant>>();
        // The script runs in the main world, so the page's own globals (u, note, city,
        // window.clicks) are visible to the checks.
        browser->page()->runJavaScript(script, QWebEngineScript::MainWorld,
                                       [answer](const QVariant& value) { *answer = value; });
        // Waits at most 5 s. On a timeout the result is an invalid QVariant, which never equals an
        // expected value, so pageShows simply polls again.
        waitFor([&] { return answer->has_value(); }, 5000);
        return answer->value_or(QVariant());
    }

    // Types key on the display and waits until the dispatcher has handled it (the press's work included).
    void type(const char* key) {
        // The count is taken before the key goes out. Comparing against it means a press counts
        // only once it has been dispatched after this call.
        const int before = presses;
        // xdotool sends real X key events, so the global hot-key registration is exercised instead
        // of Qt-level key events.
        ASSERT_TRUE(qg::testing::xdotool({"key", QString::fromLatin1(key)}));
        ASSERT_TRUE(waitFor([&] { return presses > before; })) << key << " did not arrive";
    }

    // Waits until script gives expected in the page; the last value on failure.
    ::testing::AssertionResult pageShows(BrowserView* browser, const QString& script,
                                         const QVariant& expected) {
        QVariant last;
        // Re-evaluates the script until its value matches. last keeps the final value so that a
        // failure message shows what the page held.
        if (waitFor([&] {
                last = evaluate(browser, script);
                return last == expected;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << script.toStdString() << " gave " << last.toString().toStdString() << ", expected "
               << expected.toString().toStdString();
    }

    // The runner reports step results and run progress on this label. Several tests compare its
    // text exactly.
    QString statusText() const { return label("状态标签1")->text(); }

    int presses = 0;
};

// Reads the visible text of the editor iframe's body, which is where IFRAME fills land.
const QString kEditorText =
    QStringLiteral("document.getElementById('editor').contentDocument.body.innerText");

TEST_F(RunnerWindowTest, AManualModuleFillsClicksAndSelectsStepByStep) {
    BrowserView* source = openSource();
    // As a user would: the text selected in the tab's page, which has the focus.
    source->setFocus();
    // Selects the contents of #pick in the source tab while that tab has focus. Fill steps with an
    // empty value then take this selection.
    evaluate(source, "window.focus(); getSelection().selectAllChildren(document.getElementById('pick'))");
    loadRight("/form.html");
    // What the fields held before: a fill replaces it.
    evaluate(right(), "u.value = 'Initial sandbox text.'; note.value = 'old note'");
    // Step 2 has an empty value, so it takes the selection. Step 4 selects with an empty value,
    // which ticks the checkbox. Step 6 names an IFRAME with an empty identifier, which matches the
    // first frame.
    useModule("1", "不支持",
              {step("填写", "张三abc", "name", "user", "INPUT"), step("填写", "", "name", "note", "TEXTAREA"),
               step("选择", "2", "name", "city", "SELECT"), step("选择", "", "name", "agree", "INPUT"),
               step("点击", "", "id", "send", "INPUT"), step("填写", "编辑器里", "id", "", "IFRAME")});

    type("F8");
    // ux (user_x) stays empty. A name lookup for "user" fills only the first element it matches.
    EXPECT_TRUE(pageShows(right(), "u.value + '/' + ux.value", QStringLiteral("张三abc/")));
    type("F8");
    EXPECT_TRUE(pageShows(right(), "note.value", QStringLiteral("源文字")));
    const QString shot = QDir::temp().filePath(QStringLiteral("runner-after-fill.png"));
    QProcess::execute(QStringLiteral("import"), {"-window", "root", shot});
    type("F8");
    EXPECT_TRUE(pageShows(right(), "city.selectedIndex", 2));
    type("F8");
    EXPECT_TRUE(pageShows(right(), "agree.checked", true));
    type("F8");
    EXPECT_TRUE(pageShows(right(), "window.clicks", 1));
    type("F8");
    EXPECT_TRUE(pageShows(right(), kEditorText, QStringLiteral("编辑器里")));
    // After the sixth step the pointer stands at 43 and no message has appeared yet. The end of
    // the module is announced only on the next press.
    EXPECT_EQ(runner().stepPointer(), 43);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A press past the last step does not wrap around to step 1; it only shows the finishing
    // message.
    type("F8");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"填写完了！"});
    // F9 pastes the selection into the element of the step performed last: the editor.
    type("F9");
    EXPECT_TRUE(pageShows(right(), kEditorText + ".indexOf('源文字') >= 0", true));
    EXPECT_EQ(runner().stepPointer(), 43);

    // A new page in the right-hand browser starts the module again.
    loadRight("/form.html");
    // Loading a page in the right-hand browser resets the pointer to the first step.
    EXPECT_EQ(runner().stepPointer(), 1);
    type("F8");
    EXPECT_TRUE(pageShows(right(), "u.value", QStringLiteral("张三abc")));
}

TEST_F(RunnerWindowTest, ASemiAutomaticModuleCutsAFragmentThatSpansALineBreak) {
    openSource();
    loadRight("/form.html");
    // The prefix spans the source's line break; the fragment does too.
    useModule("2", "",
              {step("填写", "", "name", "note", "TEXTAREA", "</p>\r\n<div>开始：", "结束</div>"),
               step("填写", "", "id", "editor", "IFRAME", "</p>\r\n<div>开始：", "结束</div>")});
    type("F8");
    // The textarea receives the fragment as plain text, with its tag stripped.
    EXPECT_TRUE(pageShows(right(), "note.value", QStringLiteral("粗体第二行")));
    // The editor takes the fragment with its formatting.
    EXPECT_TRUE(
        pageShows(right(),
                  "(b => b.querySelector('b') ? b.querySelector('b').textContent + '|' + b.innerText : "
                  "b.innerHTML)(document.getElementById('editor').contentDocument.body)",
                  QStringLiteral("粗体|粗体第二行")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Two steps were performed, which leaves the pointer at 15.
    EXPECT_EQ(runner().stepPointer(), 15);
    // The cut fragment is written to Data/webdata.html, GBK-encoded and wrapped in a BODY element,
    // before it is pasted.
    QFile fragment(platform::programPath(QStringLiteral("Data/webdata.html")));
    ASSERT_TRUE(fragment.open(QIODevice::ReadOnly));
    EXPECT_EQ(fragment.readAll(), text::toGbk(QStringLiteral("<BODY><b>粗体</b>第二行</BODY>")));
    // The module's stored field keeps the prefix without its CR-LF, yet the match against the
    // source with the line break still succeeded.
    EXPECT_EQ(features->currentModule().fields().at(4), QStringLiteral("</p><div>开始："));
}

// The fragment's scripts would read a local file, change the document and reach another server; its
// picture, frame and refresh would reach that server too. None of it happens: only the text is pasted.
TEST_F(RunnerWindowTest, AFragmentsScriptsDoNotRunAndItReadsAndFetchesNothing) {
    // A second server on another origin. Any request recorded on it counts as a failure.
    LocalHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    const QString secretPath = platform::programPath(QStringLiteral("Data/secret.txt"));
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-CONTENT");
    secret.close();
    const QByteArray remote = elsewhere.baseUrl().toLatin1();
    const QByteArray file = QUrl::fromLocalFile(secretPath).toEncoded();
    // In a template, so that the source page itself runs none of it.
    const QByteArray fragment = "<script>try { const x = new XMLHttpRequest(); x.open('GET', '" + file +
                                "', false); x.send(); document.body.append(x.responseText); } catch (e) { "
                                "document.body.append('读取失败'); }"
                                "document.body.append('脚本改过'); fetch('" +
                                remote + "/fetch'); new Image().src = '" + remote +
                                "/script-picture'; location.href = '" + remote +
                                "/navigated';</script>"
                                "<img src=\"" +
                                remote +
                                "/picture.png\" onerror=\"document.body.append('onerror')\">"
                                "<iframe src=\"" +
                                remote + "/frame\"></iframe><iframe src=\"" + file +
                                "\"></iframe>"
                                "<meta http-equiv=\"refresh\" content=\"0;url=" +
                                remote + "/refresh\">片段文字";
    // The template puts the fragment between 开始： and 结束 in the raw markup, which the runner cuts
    // from, while the source page itself keeps it inert.
    server.route("/hostile.html",
                 LocalHttpServer::html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                       "<template>开始：" +
                                       fragment + "结束</template></body></html>"));
    window->openInNewTab(url("/hostile.html"));
    ASSERT_TRUE(waitForLoad(window->tabs().selectedBrowser(), url("/hostile.html")));
    loadRight("/form.html");
    // The prefix and suffix enclose exactly the hostile fragment.
    useModule("2", "", {step("填写", "", "name", "note", "TEXTAREA", "开始：", "结束")});

    type("F8");
    // Of the whole fragment, only its trailing text reaches the textarea. No script output such as
    // 脚本改过 or 读取失败 appears.
    EXPECT_TRUE(pageShows(right(), "note.value", QStringLiteral("片段文字")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The hidden page had the whole fragment, its scripts included.
    QFile scratch(platform::programPath(QStringLiteral("Data/webdata.html")));
    ASSERT_TRUE(scratch.open(QIODevice::ReadOnly));
    // Because the scripts were written out, the absence of requests below cannot come from the
    // markup having been cut away.
    EXPECT_TRUE(scratch.readAll().contains("<script>try {"));
    // Given time to go wrong: a refresh or a late fetch would arrive within this wait.
    EXPECT_FALSE(elsewhere.waitForRequests(1, 2000));
    // Names each stray request by its target, so a failure shows what was fetched.
    for (const qg::testing::RecordedRequest& request : elsewhere.requests()) {
        ADD_FAILURE() << "fetched " << request.target.toStdString();
    }
    // Checks again after the wait that no late script or refresh changed the textarea.
    EXPECT_TRUE(pageShows(right(), "note.value", QStringLiteral("片段文字")));
}

TEST_F(RunnerWindowTest, AModuleLoadedInTheManagerStartsAtItsFirstStep) {
    loadRight("/form.html");
    const FormModule module{
        {},
        QStringLiteral("1"),
        QStringLiteral("不支持"),
        {step("填写", "one", "name", "user", "INPUT"), step("填写", "two", "name", "note", "TEXTAREA"),
         step("选择", "", "name", "agree", "INPUT")}};
    // The module file is GBK text built from the same module, so the manager loads steps identical
    // to the ones already current.
    const QString path = platform::programPath(QStringLiteral("Module/three.wmk"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text::toGbk(buildModuleText(module)));
    file.close();
    features->currentModule().setModule(module);
    // Two presses perform steps 1 and 2 and leave the pointer on step 3.
    type("F8");
    type("F8");
    EXPECT_TRUE(pageShows(right(), "note.value", QStringLiteral("two")));

    features->moduleManager().open();
    // The dialog stub answers the manager's file prompt with this path.
    dialogs.fileAnswers.enqueue(path);
    features->moduleManager().window()->loadModule();
    // Clears u so that the refill after the load can be seen.
    evaluate(right(), "u.value = ''");
    type("F8");
    EXPECT_TRUE(pageShows(right(), "u.value", QStringLiteral("one")));
    // After the load, one press performs only step 1. An unticked box shows that the pointer did
    // not stay on step 3.
    EXPECT_TRUE(pageShows(right(), "agree.checked", false)) << "step 3 was not performed";
    EXPECT_EQ(runner().stepPointer(), 8);
}

TEST_F(RunnerWindowTest, WhileThePostingViewIsHiddenTheKeysDoNothing) {
    loadRight("/form.html");
    useModule("1", "不支持",
              {step("填写", "hidden", "name", "user", "INPUT"), step("点击", "", "id", "send", "INPUT")});
    // SetUp left the split view on, so this toggle hides it.
    window->togglePostingView();
    ASSERT_FALSE(window->isSplitView());
    type("F8");
    type("F8");
    type("F9");
    // Every key pressed while the view is hidden writes the same status text.
    EXPECT_EQ(statusText(), QStringLiteral("发帖模式未打开：F8、F9、F10 只在右侧浏览器显示时起作用"));
    // u is still empty and no click happened, so the expression gives ""+"undefined", which is
    // just "undefined".
    EXPECT_TRUE(pageShows(right(), "u.value + String(window.clicks)", QStringLiteral("undefined")));
    EXPECT_EQ(runner().stepPointer(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Shown again, the first press performs step 1, so the hidden presses did not move the
    // pointer.
    window->togglePostingView();
    type("F8");
    EXPECT_TRUE(pageShows(right(), "u.value", QStringLiteral("hidden")));
}

TEST_F(RunnerWindowTest, F8WhileTheFormLoadsWaitsAndFillsTheNewPage) {
    loadRight("/form.html");
    useModule("1", "不支持",
              {step("填写", "第一步", "name", "user", "INPUT"),
               step("填写", "第二步", "name", "note", "TEXTAREA")});
    bool started = false;
    // Records that the slow load has begun, so F8 is pressed during the 1500 ms delay and not
    // before the load starts.
    QObject::connect(right()->page(), &QWebEnginePage::loadStarted, window.get(),
                     [&started] { started = true; });
    right()->page()->load(QUrl(url("/slow-form.html")));
    ASSERT_TRUE(waitFor([&] { return started; }));
    type("F8");
    // The press did not stop or replace the pending navigation.
    EXPECT_EQ(right()->url(), QUrl(url("/slow-form.html")));
    // Step 1 landed on the slow page after it arrived, not on the old form. note is empty, so only
    // one step ran.
    EXPECT_TRUE(pageShows(right(), "u.value + '/' + note.value", QStringLiteral("第一步/")));
    EXPECT_EQ(runner().stepPointer(), 8);
}

TEST_F(RunnerWindowTest, StepsThatFindNothingSaySoOnTheStatusLine) {
    openSource();
    loadRight("/form.html");
    // Semi-automatic: the pattern finds nothing in the tab; the step keeps its place, nothing is pasted.
    useModule("2", "", {step("填写", "", "name", "note", "TEXTAREA", "<nothing>", "</nothing>")});
    type("F8");
    EXPECT_EQ(statusText(),
              QStringLiteral("第1步：当前标签页中“<nothing>”与“</nothing>”之间没有内容，未填写"));
    EXPECT_TRUE(pageShows(right(), "note.value", QString()));
    EXPECT_EQ(runner().stepPointer(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // An element that is not on the page.
    useModule("1", "", {step("点击", "", "id", "nowhere", "INPUT")});
    type("F8");
    EXPECT_EQ(statusText(), QStringLiteral("第1步：右侧网页上没有找到 id 为“nowhere”的 INPUT 元素"));
    EXPECT_EQ(runner().stepPointer(), 8);
}

TEST_F(RunnerWindowTest, AFillLeavesTheUsersClipboardAsItWas) {
    loadRight("/form.html");
    useModule("1", "",
              {step("填写", "填入的字", "name", "user", "INPUT"),
               step("填写", "第二", "name", "note", "TEXTAREA")});
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Allocated with new because QClipboard::setMimeData takes ownership of the data.
    auto* mine = new QMimeData;
    mine->setText(QStringLiteral("用户的文字"));
    mine->setHtml(QStringLiteral("<b>用户的文字</b>"));
    clipboard->setMimeData(mine);
    type("F8");
    EXPECT_TRUE(pageShows(right(), "u.value", QStringLiteral("填入的字")));
    // Restoration is polled because the clipboard may be put back only after the fill's own work
    // completes.
    ASSERT_TRUE(waitFor([&] { return clipboard->text() == QStringLiteral("用户的文字"); }));
    EXPECT_TRUE(clipboard->mimeData()->html().contains(QStringLiteral("<b>用户的文字</b>")));

    // A second case with an image-only clipboard. The 3×2 size below proves that the same picture
    // came back.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboard->setImage(picture);
    type("F8");
    EXPECT_TRUE(pageShows(right(), "note.value", QStringLiteral("第二")));
    ASSERT_TRUE(waitFor([&] { return clipboard->mimeData()->hasImage(); }));
    EXPECT_EQ(clipboard->image().size(), QSize(3, 2));
}

// ---- Fully automatic: the module over the rows of its data table ------------------------------------------

TEST_F(RunnerWindowTest, AFullyAutomaticRunPostsEveryRowInOrderAndEscStopsAfterTheCurrentRow) {
    server.route("/table-form.html", LocalHttpServer::html(tableFormPage()));
    server.route("/submit", LocalHttpServer::html("<html><body>已收到</body></html>"));
    // The second run's form: its row 2 finds no text field, and its row 3's page comes late enough for
    // Esc to arrive while the row runs.
    int secondFormLoads = 0;
    // Serves only /table-form-2.html. loadRight makes the first load, and each row loads the form
    // anew, so rows 1 to 3 cause loads 2 to 4. Load 3 (row 2) is served without the title field,
    // and load 4 (row 3) is delayed 2000 ms.
    server.setFallback([&secondFormLoads](const qg::testing::RecordedRequest& request) {
        if (request.path() != "/table-form-2.html") {
            return qg::testing::HttpReply{404, "Not Found", {}, {}};
        }
        ++secondFormLoads;
        qg::testing::HttpReply reply = LocalHttpServer::html(tableFormPage(secondFormLoads != 3));
        reply.delayMs = secondFormLoads == 4 ? 2000 : 0;
        return reply;
    });
    const QString folder = platform::programPath(QStringLiteral("Module"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each title is quoted because it holds an ASCII comma, and "" inside the quotes stands for
    // one quote mark. The category row % 3 runs through 0, 1 and 2.
    QString table = QStringLiteral("标题,类别\r\n");
    for (int row = 1; row <= 20; ++row) {
        table += QStringLiteral("\"商品%1号，“特价”,第二\"\"句\",%2\r\n").arg(row).arg(row % 3);
    }
    QFile file(folder + QStringLiteral("/批量发帖.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A UTF-8 BOM with CR-LF lines here, and GBK with LF lines in the second run, so both
    // encodings and both line endings must be decoded.
    file.write("\xEF\xBB\xBF" + table.toUtf8());
    file.close();
    // The name 批量发帖 ties the module to Module/批量发帖.csv, and the results go to 批量发帖.result.csv.
    // Both {{标题}} and {{ 标题 }} are replaced by the title, as the expected note shows.
    features->currentModule().setModule(FormModule{
        QStringLiteral("批量发帖"),
        QStringLiteral("3"),
        QStringLiteral("不支持"),
        {step("填写", "{{标题}}", "name", "title", "INPUT"),
         step("选择", "{{类别}}", "name", "kind", "SELECT"), step("选择", "", "name", "agree", "INPUT"),
         step("填写", "备注：{{ 标题 }}", "name", "note", "TEXTAREA"),
         step("点击", "", "id", "send", "INPUT")}});
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("用户的文字"));
    loadRight("/table-form.html");
    // Drops the requests made while loading the form, so only the run's POSTs are counted below.
    server.clearRequests();

    type("F8");
    // Twenty rows get up to 120 s.
    ASSERT_TRUE(waitFor([&] { return statusText().startsWith(QStringLiteral("全自动完成")); }, 120000))
        << statusText().toStdString();
    const QString results = folder + QStringLiteral("/批量发帖.result.csv");
    EXPECT_EQ(statusText(), QStringLiteral("全自动完成 20 行：成功 20 行，失败 0 行；结果见 ") +
                                QDir::toNativeSeparators(results));
    QStringList posted;
    for (const qg::testing::RecordedRequest& request : server.requests()) {
        if (request.method == "POST") {
            // The body is form-urlencoded. QUrlQuery does not read '+' as a space, so the plus
            // signs are turned into spaces first.
            const QUrlQuery query(QString::fromLatin1(request.body).replace(u'+', u' '));
            posted << query.queryItemValue("title", QUrl::FullyDecoded) + u'|' +
                          query.queryItemValue("kind", QUrl::FullyDecoded) + u'|' +
                          query.queryItemValue("agree", QUrl::FullyDecoded) + u'|' +
                          query.queryItemValue("note", QUrl::FullyDecoded);
        }
    }
    QStringList expected;
    for (int row = 1; row <= 20; ++row) {
        const QString title = QStringLiteral("商品%1号，“特价”,第二\"句").arg(row);
        // The category index selects an option whose submitted value is 'a' plus the index. For
        // example, row 4 gives 4 % 3 = 1, which is 'b'. The agree box posts "yes".
        expected << title + u'|' + QString(QChar(u'a' + row % 3)) + QStringLiteral("|yes|备注：") + title;
    }
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(clipboard->text(), QStringLiteral("用户的文字"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Five rows in GBK; row 2 fails, Esc during row 3 ends the run once row 3 is done.
    QFile gbk(folder + QStringLiteral("/批量发帖.csv"));
    ASSERT_TRUE(gbk.open(QIODevice::WriteOnly));
    gbk.write(text::toGbk(QStringLiteral("标题,类别\n甲一,0\n乙二,1\n丙三,2\n丁四,0\n戊五,1\n")));
    gbk.close();
    loadRight("/table-form-2.html");
    server.clearRequests();
    // The Escape below is typed on the display and only reaches the application through the active
    // window. An inactive window would let row 3 finish and the run continue.
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    type("F8");
    // The counter appears as row 3 starts. Its page is delayed 2000 ms, which leaves time for
    // Escape to arrive while the row runs.
    ASSERT_TRUE(waitFor([&] { return statusText() == QStringLiteral("第 3 / 5 行"); }));
    ASSERT_TRUE(qg::testing::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return statusText().startsWith(QStringLiteral("全自动已停止")); }))
        << statusText().toStdString();
    EXPECT_EQ(statusText(), QStringLiteral("全自动已停止（已按要求停止）：运行了 3 / 5 行，成功 2 行，失败 1 "
                                           "行；结果见 ") +
                                QDir::toNativeSeparators(results));
    QFile written(results);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The result file is read with the same table parser. Each row holds the row number, the
    // outcome and the error message, followed by the row's own cells.
    const TableParse parse = parseDataTable(decodeTableText(written.readAll()));
    ASSERT_TRUE(parse.table);
    EXPECT_EQ(
        parse.table->rows,
        (QList<QStringList>{{"1", "成功", "", "甲一", "0"},
                            {"2", "失败", "第1步：网页上没有找到 name 为“title”的 INPUT 元素", "乙二", "1"},
                            {"3", "成功", "", "丙三", "2"}}));
    int posts = 0;
    for (const qg::testing::RecordedRequest& request : server.requests()) {
        posts += request.method == "POST" ? 1 : 0;
    }
    // Only rows 1 and 3 posted. Row 2 stopped at its failing first step and never clicked send.
    EXPECT_EQ(posts, 2);
    // Rows 4 and 5 never loaded their form, so the run stopped right after row 3.
    EXPECT_EQ(secondFormLoads, 4);
}

// ---- Recording in the module manager ------------------------------------------------------------------

TEST_F(RunnerWindowTest, WhatTheUserDoesInTheRightHandBrowserIsRecordedAndReplaysTheSameValues) {
    server.route("/record-form.html", LocalHttpServer::html(kRecordFormPage));
    server.route("/record-frame.html", LocalHttpServer::html(kRecordFramePage));
    server.route("/submit", LocalHttpServer::html("<html><body>已收到</body></html>"));
    loadRight("/record-form.html");
    features->moduleManager().open();
    ModuleManagerWindow* manager = features->moduleManager().window();
    // The manager's own activation waits for its window to be mapped; let it land before the browser takes the
    // keyboard back, or it steals the focus from the keys below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(manager));
    // Starts recording in the manager. The recorder script in the right-hand page is switched on
    // afterwards, which is why the next wait polls it.
    manager->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    ASSERT_TRUE(manager->isRecording());
    ASSERT_TRUE(waitFor([&] {
        const shell::ScriptResult on = window->rightPage()->callScriptAndWait(
            {shell::ScriptModule::Recorder, QStringLiteral("isOn"), {}});
        return on.hasValue() && on.value.toBool();
    }));
    window->activateWindow();
    right()->setFocus();
    // The focus proxy is the widget that receives key and input-method events for the page. Input
    // sent anywhere else would not reach the form.
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow() && right()->focusProxy()->hasFocus(); }));
    const auto rows = [manager] { return manager->stepList()->topLevelItemCount(); };
    // Chinese text comes from an input method; the list, the box and the button from keys.
    const auto commit = [this](const QString& text) {
        // The commit string goes straight to the focus proxy, which stands in for a real input
        // method committing the text.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(right()->focusProxy(), &event);
    };
    evaluate(right(), "title.focus()");
    commit(QStringLiteral("标题"));
    commit(QStringLiteral("甲"));
    // Two commits into the same field become a single fill step holding 标题甲, not two steps.
    ASSERT_TRUE(
        waitFor([&] { return manager->viewedModule().steps.value(0).value == QStringLiteral("标题甲"); }));
    evaluate(right(), "kind.focus()");
    // Down moves the select to option 1, which becomes a 选择 step with value "1".
    ASSERT_TRUE(qg::testing::xdotool({"key", "Down"}));
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }));
    evaluate(right(), "agree.focus()");
    // Space ticks the checkbox, recorded as a 选择 step with an empty value.
    ASSERT_TRUE(qg::testing::xdotool({"key", "space"}));
    ASSERT_TRUE(waitFor([&] { return rows() == 3; }));
    // A field inside a frame is recorded by its name like the top-level fields.
    evaluate(right(), "frames[0].document.getElementById('inner').focus()");
    commit(QStringLiteral("框里的字"));
    ASSERT_TRUE(waitFor([&] { return rows() == 4; }));
    evaluate(right(), "send.focus()");
    server.clearRequests();
    // Return on the focused send button submits the form and is recorded as a click on id send.
    ASSERT_TRUE(qg::testing::xdotool({"key", "Return"}));
    const auto posts = [this] {
        QList<QByteArray> bodies;
        for (const qg::testing::RecordedRequest& request : server.requests()) {
            if (request.method == "POST") {
                bodies << request.body;
            }
        }
        return bodies;
    };
    // Recording stops only after the submission reached /submit, so that the click is in the list.
    ASSERT_TRUE(waitFor([&] { return right()->url() == QUrl(url("/submit")); }));
    manager->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    EXPECT_FALSE(manager->isRecording());
    EXPECT_EQ(
        manager->viewedModule().steps,
        (QList<ModuleStep>{
            step("填写", "标题甲", "name", "title", "INPUT"), step("选择", "1", "name", "kind", "SELECT"),
            step("选择", "", "name", "agree", "INPUT"), step("填写", "框里的字", "name", "inner", "INPUT"),
            step("点击", "", "id", "send", "INPUT")}));
    ASSERT_EQ(posts().size(), 1);
    const QByteArray recordedPost = posts().at(0);
    // The text typed into the frame reaches the POST under the field framed.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(recordedPost)).queryItemValue("framed", QUrl::FullyDecoded),
              QStringLiteral("框里的字"));

    // Saved as a fully automatic module with a table of one row, it posts the same values again.
    ASSERT_TRUE(QDir().mkpath(platform::programPath(QStringLiteral("Module"))));
    // The name rec makes the runner's data table Module/rec.csv.
    QTest::keyClicks(manager->findChild<QLineEdit*>(QStringLiteral("moduleName")), QStringLiteral("rec"));
    // Clicks the button with id 2 in the mode group, which saves the module as fully automatic.
    manager->findChild<QRadioButton*>()->group()->button(2)->click();
    manager->saveModule();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"保存成功"});
    QFile table(platform::programPath(QStringLiteral("Module/rec.csv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // One column and one row. The recorded steps hold no placeholders, so the row only makes the
    // run happen once.
    table.write("n\n1\n");
    table.close();
    loadRight("/record-form.html");
    server.clearRequests();
    type("F8");
    ASSERT_TRUE(waitFor([&] { return statusText().startsWith(QStringLiteral("全自动完成")); }))
        << statusText().toStdString();
    // The replay must post a body identical to the recorded one, byte for byte.
    EXPECT_EQ(posts(), QList<QByteArray>{recordedPost});
}

// ---- The element rules of the page script, on the real form ---------------------------------------------

struct RuleCase {
    // Name of the case, shown through SCOPED_TRACE.
    const char* name;
    // Name of a function of the Forms page script, called through callScriptAndWait.
    const char* function;
    // Arguments in the order tag, kind, identifier; selectTarget takes a fourth value as well.
    QJsonArray arguments;
    // How many times the function is called in a row. Only the last call's answer is checked.
    int times;
    bool expectedAnswer;
    const char* check;  // evaluated in the page afterwards
    QVariant expected;
};

TEST_F(RunnerWindowTest, TheFormsScriptFindsElementsByTheStepsRules) {
    const char* focused = "document.activeElement.id || document.activeElement.tagName";
    // The focused check prints the active element's id, or its tag when it has none, so "BODY"
    // means that nothing took focus. The cases cover matching case-insensitively and by first
    // containing match, empty parts, frames, clicks, and option, checkbox and radio selection.
    const QList<RuleCase> cases{
        {"FirstContainingMatchWins", "focusTarget", {"INPUT", "name", "user"}, 1, true, focused, "u"},
        {"IdentifierCaseIgnored", "focusTarget", {"INPUT", "name", "user_x"}, 1, true, focused, "ux"},
        {"TagCaseIgnored", "focusTarget", {"textarea", "id", "NOTE"}, 1, true, focused, "note"},
        {"EmptyIdentifierMatchesTheFirst", "focusTarget", {"INPUT", "name", ""}, 1, true, focused, "u"},
        {"EmptyTagMatchesNothing", "focusTarget", {"", "name", "user"}, 1, false, focused, "BODY"},
        {"EmptyKindMatchesNothing", "focusTarget", {"INPUT", "", "user"}, 1, false, focused, "BODY"},
        {"FrameWithEmptyIdentifier", "focusTarget", {"IFRAME", "name", ""}, 1, true, focused, "editor"},
        {"FrameByIdentifier", "focusTarget", {"iframe", "id", "EDIT"}, 1, true, focused, "editor"},
        {"FrameNotFound", "focusTarget", {"IFRAME", "id", "none"}, 1, false, focused, "BODY"},
        {"Click", "clickTarget", {"INPUT", "id", "send"}, 1, true, "window.clicks", 1},
        {"ClickNotFound",
         "clickTarget",
         {"INPUT", "id", "none"},
         1,
         false,
         "String(window.clicks)",
         "undefined"},
        {"SelectOption", "selectTarget", {"SELECT", "name", "city", "2"}, 1, true, "city.selectedIndex", 2},
        {"SelectNonNumberLeavesIt",
         "selectTarget",
         {"SELECT", "name", "city", "x"},
         1,
         true,
         "city.selectedIndex",
         0},
        {"TickCheckBoxTwiceStaysTicked",
         "selectTarget",
         {"INPUT", "name", "agree", ""},
         2,
         true,
         "agree.checked",
         true},
        {"TickRadio", "selectTarget", {"INPUT", "id", "male", ""}, 1, true, "male.checked", true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadRight("/form.html");
        // Blurs any element focused on load, so a failed lookup leaves BODY active.
        evaluate(right(), "document.activeElement.blur()");
        shell::ScriptResult result;
        // TickCheckBoxTwiceStaysTicked calls the function twice, which shows that selecting ticks
        // a checkbox instead of toggling it.
        for (int i = 0; i < c.times; ++i) {
            result = window->rightPage()->callScriptAndWait(
                {shell::ScriptModule::Forms, QString::fromLatin1(c.function), c.arguments});
        }
        ASSERT_TRUE(result.hasValue()) << result.error.toStdString();
        EXPECT_EQ(result.value.toBool(), c.expectedAnswer);
        EXPECT_TRUE(pageShows(right(), QString::fromLatin1(c.check), c.expected));
    }
}

// ---- Posting mode ----------------------------------------------------------------------------------------

TEST_F(RunnerWindowTest, DiscuzInputsGetTheAddressesInTurnAndEachInsertLinkIsClickedOnce) {
    loadRight("/discuz.html");
    useModule("1", "discuz论坛", {});
    // Counts change events on the second input. Exactly one shows that it got its address once.
    evaluate(right(), "window.changes = 0; attach_2.addEventListener('change', () => ++window.changes)");
    type("F10");
    // The page records each insert link clicked, in order. "1,2" means each link was clicked once,
    // in input order.
    EXPECT_TRUE(pageShows(right(), "window.clicked.join()", QStringLiteral("1,2")));
    // The Tab presses took the focus out of the last input, which then took its address.
    EXPECT_TRUE(pageShows(right(), "window.changes", 1));
    EXPECT_TRUE(pageShows(right(), "attach_1.value + ' ' + attach_2.value",
                          url("/pictures/one.png") + u' ' + url("/pictures/two.png")));
    // discuz's own preparation ran in the page's world, where it found aid.
    EXPECT_TRUE(pageShows(right(), "attach_1.unselectable", QStringLiteral("off")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(RunnerWindowTest, PhpwindDeletesEachPictureBeforeItsInsertLinkIsClicked) {
    // The phpwind page records, at each insert-link click, the link number and what it found in
    // the editor.
    loadRight("/phpwind.html");
    useModule("1", "phpwind论坛", {});
    type("F10");
    // Each link found the editor with its picture already gone.
    EXPECT_TRUE(pageShows(right(), "window.clicked.join()", QStringLiteral("1:1,2:0")));
    EXPECT_TRUE(pageShows(right(), "attachment_1.value + ' ' + attachment_2.value",
                          url("/pictures/one.png") + u' ' + url("/pictures/two.png")));
}

TEST_F(RunnerWindowTest, AFileInputGetsThePictureItself) {
    loadRight("/discuz-files.html");
    useModule("1", "discuz论坛", {});
    // Counts change events on the second file input, as in the discuz test above.
    evaluate(right(), "window.changes = 0; attach_2.addEventListener('change', () => ++window.changes)");
    type("F10");
    EXPECT_TRUE(pageShows(right(), "window.clicked.join()", QStringLiteral("1,2")));
    // The inputs hold the pictures' bytes under their file names. two.png is three bytes longer,
    // so the sizes show that each input got its own picture.
    EXPECT_TRUE(pageShows(right(),
                          "[attach_1, attach_2].map(i => i.files[0].name + ':' + i.files[0].size).join()",
                          QStringLiteral("one.png:%1,two.png:%2").arg(kPng.size()).arg(kPng.size() + 3)));
    EXPECT_TRUE(pageShows(right(), "window.changes", 1));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(RunnerWindowTest, PostingTypeNotSupportedOnlySaysSo) {
    loadRight("/discuz.html");
    // Forum type 不支持 means no posting type is set, so F10 only shows a message.
    useModule("1", "不支持", {});
    type("F10");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"未选择支持网站类型"});
    // No link was clicked and no address was filled: 0 plus an empty value gives "0".
    EXPECT_TRUE(pageShows(right(), "window.clicked.length + attach_1.value", QStringLiteral("0")));
}

}  // namespace
}  // namespace qg::modules::testing
