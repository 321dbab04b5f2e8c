// The page interface of the real browsers end to end: calls into the page script library by module and
// name, every way a wait can end, the library in frames, our own scripts' errors, the edit commands and the
// profile's cookies, HttpOnly ones included.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <csignal>
#include <memory>

#include "shell/page_script_runner.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

// A script that keeps the renderer busy for ms milliseconds, then answers.
QString busyFor(int ms, const QString& answer = QStringLiteral("1")) {
    return QStringLiteral("var end = Date.now() + %1; while (Date.now() < end) {} %2").arg(ms).arg(answer);
}

class PageInterfaceTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/plain.html", QStringLiteral("Plain"),
                  "<input id='source' value='copied text'><input id='target' value=''>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
    }

    // Opens a window whose home page is path and returns the first browser's page once that page
    // has loaded. It uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in
    // functions that return void, and this one returns a reference.
    Page& openPage(const QByteArray& path) {
        setHomePage(url(path));
        openWindow();
        EXPECT_TRUE(waitForLoad(browser(0), url(path)));
        return browser(0)->browserPage();
    }

    // Runs script in the page's own world and waits for it.
    QVariant inPage(const QString& script) {
        // The answer lives in a shared_ptr that the callback shares. If the wait times out, the
        // callback can still run after inPage has returned and writes into storage that is still
        // alive. When the wait fails, value_or hands back an invalid QVariant.
        auto answer = std::make_shared<std::optional<QVariant>>();
        browser(0)->page()->runJavaScript(script, QWebEngineScript::MainWorld,
                                          [answer](const QVariant& value) { *answer = value; });
        EXPECT_TRUE(waitFor([&] { return answer->has_value(); }));
        return answer->value_or(QVariant());
    }
};

// Compares outcome names rather than enum values so a failure prints readable names. It also
// streams the result's error text to explain what went wrong.
void expectOutcome(const ScriptResult& result, ScriptOutcome expected) {
    EXPECT_STREQ(scriptOutcomeName(result.outcome), scriptOutcomeName(expected))
        << result.error.toStdString();
}

// plain.html has no iframes, so frameCount must answer with the value 0 and not fail.
TEST_F(PageInterfaceTest, CallsReachTheLibrarysFunctionsByNameOnly) {
    Page& page = openPage("/plain.html");
    const ScriptResult frames =
        page.callScriptAndWait({ScriptModule::Core, QStringLiteral("frameCount"), {}});
    expectOutcome(frames, ScriptOutcome::Value);
    EXPECT_EQ(frames.value, QVariant(0));

    struct Refused {
        ScriptCall call;
        const char* error;
    };
    // Every entry must end as ScriptError with exactly this error text. The inherited names show
    // that lookup only accepts the module's own functions, not anything reachable on the object.
    const Refused refused[] = {
        {{ScriptModule::Core, QStringLiteral("missing"), {}}, "no function core.missing"},
        // Inherited members are no functions of the module.
        {{ScriptModule::Core, QStringLiteral("constructor"), {}}, "no function core.constructor"},
        {{ScriptModule::Core, QStringLiteral("toString"), {}}, "no function core.toString"},
        // A name that a filled module does not define.
        {{ScriptModule::Picker, QStringLiteral("pick"), {}}, "no function picker.pick"},
        // Not an identifier: never sent.
        {{ScriptModule::Core, QStringLiteral("frameCount();alert"), {}}, "invalid function name"},
    };
    for (const Refused& entry : refused) {
        const ScriptResult result = page.callScriptAndWait(entry.call);
        expectOutcome(result, ScriptOutcome::ScriptError);
        EXPECT_EQ(result.error, QString::fromUtf8(entry.error));
    }
}

// Each call is tied to a context object. An answer whose context has died before it arrives must
// be dropped without running its callback, while the others arrive in the order they were sent.
TEST_F(PageInterfaceTest, AsynchronousCallsAnswerInOrderAndNotAfterTheirContextIsGone) {
    Page& page = openPage("/plain.html");
    auto answers = std::make_shared<QStringList>();
    auto gone = std::make_unique<QObject>();
    page.callScript({ScriptModule::Core, QStringLiteral("ready"), {}}, gone.get(),
                    [answers](const ScriptResult&) { *answers << QStringLiteral("gone"); });
    // Destroyed before the event loop runs, so the ready answer cannot have arrived yet. If it
    // were delivered anyway, "gone" would appear first in the list.
    gone.reset();
    page.callScript({ScriptModule::Core, QStringLiteral("frameCount"), {}}, window.get(),
                    [answers](const ScriptResult& result) {
                        *answers << QStringLiteral("frames %1").arg(result.value.toInt());
                    });
    page.callScript({ScriptModule::Core, QStringLiteral("nothing"), {}}, window.get(),
                    [answers](const ScriptResult& result) { *answers << result.error; });
    ASSERT_TRUE(waitFor([&] { return answers->size() == 2; }));
    EXPECT_EQ(*answers, QStringList({"frames 0", "no function core.nothing"}));
}

// Covers the ways a wait can end: its time limit, a nested wait, a navigation, and the same
// navigation seen through the page interface.
TEST_F(PageInterfaceTest, AWaitEndsWithTheReasonItEnded) {
    Page& page = openPage("/plain.html");
    QWebEnginePage* engine = browser(0)->page();

    // Time limit: the late answer does no harm; the next script's answer comes after it.
    expectOutcome(runScriptAndWait(engine, busyFor(1500), 200), ScriptOutcome::TimedOut);
    // After a timeout no wait is left active, so the next wait is free to start.
    EXPECT_FALSE(isWaitingForScript());
    // Getting 2 rather than the late 1 of the busy script shows that its answer is not mistaken
    // for this script's answer.
    EXPECT_EQ(runScriptAndWait(engine, QStringLiteral("2"), 10000).value, QVariant(2));

    // A wait asked for during another one ends at once.
    auto inner = std::make_shared<ScriptResult>();
    // The outer wait's event loop runs this timer 50 ms in, while the 400 ms busy script still
    // holds the outer wait open. The inner wait must return Busy at once instead of waiting.
    QTimer::singleShot(50, window.get(),
                       [engine, inner] { *inner = runScriptAndWait(engine, QStringLiteral("1"), 5000); });
    const ScriptResult outer = runScriptAndWait(engine, busyFor(400, QStringLiteral("'outer'")), 10000);
    EXPECT_EQ(outer.value, QVariant(QStringLiteral("outer")));
    expectOutcome(*inner, ScriptOutcome::Busy);

    // Another document begins to load.
    QPointer<BrowserView> view(browser(0));
    // Using the QPointer as the timer's context drops the navigation if the view dies first. The
    // navigation starts 100 ms into a 3000 ms busy script.
    QTimer::singleShot(100, view, [view, this] { view->navigate(url("/b.html")); });
    expectOutcome(runScriptAndWait(engine, busyFor(3000), 20000), ScriptOutcome::Navigated);
    // The next step navigates the same view again, so b.html must have finished loading first.
    ASSERT_TRUE(waitForLoad(browser(0), url("/b.html")));

    // Through the page interface, the outcome is the same.
    QTimer::singleShot(100, view, [view, this] { view->navigate(url("/plain.html")); });
    // The busy script runs first, so the following call queues behind it and is still waiting when
    // the navigation begins.
    engine->runJavaScript(busyFor(3000), QWebEngineScript::ApplicationWorld);
    expectOutcome(page.callScriptAndWait({ScriptModule::Core, QStringLiteral("ready"), {}}, 20000),
                  ScriptOutcome::Navigated);
}

// A second tab is opened so that closing and deleting it leaves the window with a tab. The wait
// then runs on the doomed tab's page.
TEST_F(PageInterfaceTest, AWaitEndsWhenThePageIsDestroyed) {
    openPage("/plain.html");
    window->openInNewTab(url("/plain.html"));
    QPointer<BrowserView> doomed(browser(1));
    ASSERT_TRUE(waitForLoad(doomed, url("/plain.html")));
    // At 150 ms, while the page is busy for 3000 ms, the tab is closed and its view deleted.
    // doomed->page() below is evaluated before this timer can run, so the view is still alive at
    // that point.
    QTimer::singleShot(150, window.get(), [this, doomed] {
        window->closeCurrentTab();
        delete doomed;
    });
    expectOutcome(runScriptAndWait(doomed->page(), busyFor(3000), 20000), ScriptOutcome::PageGone);
    // The QPointer turned null, so the view really was deleted by the time the wait returned.
    EXPECT_TRUE(doomed.isNull());
    // A null page gives PageGone straight away instead of waiting for the one-second limit.
    expectOutcome(runScriptAndWait(nullptr, QStringLiteral("1"), 1000), ScriptOutcome::PageGone);
}

// Killing the renderer must end the blocking wait and the queued asynchronous call with
// RendererCrashed, and rendererCrashed must be emitted exactly once.
TEST_F(PageInterfaceTest, ACrashedRendererEndsWaitsAndPendingCallsAtOnce) {
    Page& page = openPage("/plain.html");
    QWebEnginePage* engine = browser(0)->page();
    // There must be a live render process with a positive pid before it can be killed.
    const qint64 renderer = engine->renderProcessPid();
    ASSERT_GT(renderer, 0);
    QSignalSpy crashed(&page, &Page::rendererCrashed);
    auto pending = std::make_shared<std::optional<ScriptResult>>();
    // The first script keeps the renderer busy; the call queued behind it would never be answered.
    engine->runJavaScript(busyFor(60000), QWebEngineScript::ApplicationWorld);
    page.callScript({ScriptModule::Core, QStringLiteral("ready"), {}}, window.get(),
                    [pending](const ScriptResult& result) { *pending = result; });
    // POSIX kill with SIGKILL, sent 300 ms after the start, while the 60-second busy script still
    // blocks the renderer.
    QTimer::singleShot(300, window.get(), [renderer] { ::kill(static_cast<pid_t>(renderer), SIGKILL); });
    expectOutcome(page.callScriptAndWait({ScriptModule::Core, QStringLiteral("ready"), {}}, 60000),
                  ScriptOutcome::RendererCrashed);
    // The queued callback has already run by the time the blocking wait returns, so no further
    // waiting is needed here.
    ASSERT_TRUE(pending->has_value());
    expectOutcome(**pending, ScriptOutcome::RendererCrashed);
    EXPECT_EQ(crashed.count(), 1);

    // Loading the page again brings it and its library back (the scripts are the page's own: those of the
    // profile would not come back with a new renderer).
    page.load(QUrl(url("/plain.html")));
    ASSERT_TRUE(waitForLoad(browser(0), url("/plain.html")));
    expectOutcome(page.callScriptAndWait({ScriptModule::Core, QStringLiteral("ready"), {}}),
                  ScriptOutcome::Value);
}

// A second server runs on its own port, which makes it a different origin from the fixture's
// server.
TEST_F(PageInterfaceTest, TheLibraryReachesSameOriginFramesOnly) {
    qg::testing::LocalHttpServer otherOrigin;
    ASSERT_TRUE(otherOrigin.start());
    otherOrigin.route("/foreign.html", qg::testing::LocalHttpServer::html("<title>Foreign</title><p>F</p>"));
    // inner.html frames b.html, which gives the page a same-origin frame nested two levels deep.
    servePage("/inner.html", QStringLiteral("Inner"), "<iframe src='/b.html'></iframe>");
    servePage("/framed.html", QStringLiteral("Framed"),
              "<iframe src='/inner.html'></iframe><iframe src='" + otherOrigin.baseUrl().toUtf8() +
                  "/foreign.html'></iframe>",
              "");
    Page& page = openPage("/framed.html");
    // Wait for every frame's document.
    ASSERT_TRUE(waitFor([&] {
        const ScriptResult result =
            page.callScriptAndWait({ScriptModule::Core, QStringLiteral("documentUrls"), {}});
        return result.value.toStringList().size() == 3;
    }));
    EXPECT_EQ(
        page.callScriptAndWait({ScriptModule::Core, QStringLiteral("documentUrls"), {}}).value.toStringList(),
        QStringList({url("/framed.html"), url("/inner.html"), url("/b.html")}));

    // frames lists every iframe element, the foreign one included, so three entries are expected
    // here as well.
    const QVariantList frames =
        page.callScriptAndWait({ScriptModule::Core, QStringLiteral("frames"), {}}).value.toList();
    ASSERT_EQ(frames.size(), 3);
    const auto frame = [&frames](int index) { return frames.at(index).toMap(); };
    // Depth first: the inner frame, its own frame, then the foreign one.
    EXPECT_EQ(frame(0).value("src").toString(), url("/inner.html"));
    EXPECT_EQ(frame(1).value("src").toString(), url("/b.html"));
    EXPECT_EQ(frame(2).value("src").toString(), otherOrigin.baseUrl() + QStringLiteral("/foreign.html"));
    for (int index : {0, 1}) {
        EXPECT_TRUE(frame(index).value("reachable").toBool()) << index;
        EXPECT_TRUE(frame(index).value("library").toBool()) << index;  // the library runs in the frame too
    }
    // The cross-origin frame can be neither entered nor checked for the library, so both flags
    // read false.
    EXPECT_FALSE(frame(2).value("reachable").toBool());
    EXPECT_FALSE(frame(2).value("library").toBool());
}

TEST_F(PageInterfaceTest, EventsOfASameOriginFrameReachTheProgramThroughTheTopFrame) {
    servePage("/parent.html", QStringLiteral("Parent"), "<iframe id='child' src='/b.html'></iframe>");
    Page& page = openPage("/parent.html");
    // Waiting for both documents makes sure the child frame's copy of qg exists before it is
    // called.
    ASSERT_TRUE(waitFor([&] {
        return page.callScriptAndWait({ScriptModule::Core, QStringLiteral("documentUrls"), {}})
                   .value.toStringList()
                   .size() == 2;
    }));
    // The spy is attached before the send so the signal cannot be missed.
    QSignalSpy events(&page, &Page::scriptEvent);
    // The frame's own copy of the library sends; its window is reached from the top frame's world.
    browser(0)->page()->runJavaScript(QStringLiteral("document.getElementById('child').contentWindow.qg.send("
                                                     "'core', 'fromFrame', [location.pathname])"),
                                      QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(events.wait(10000));
    // The signal's second argument carries the event name that the frame sent.
    EXPECT_EQ(events.at(0).at(1).toString(), QStringLiteral("fromFrame"));
}

// Collects critical messages instead of failing the test on them, while it exists.
class CriticalMessages {
public:
    // Installs collect as the handler and keeps the previous handler so the destructor can restore
    // it. While it is installed, messages that are not critical are dropped.
    CriticalMessages() { previous_ = qInstallMessageHandler(&CriticalMessages::collect); }
    ~CriticalMessages() { qInstallMessageHandler(previous_); }
    static QStringList& texts() {
        // A function-local static is used because a Qt message handler is a plain function with no
        // object to hold the list. The list therefore outlives each test and has to be cleared
        // before use.
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg) {
            texts() << message;
        }
    }
    QtMessageHandler previous_;
};

TEST_F(PageInterfaceTest, ErrorsOfOurOwnScriptsAreReportedAsCritical) {
    openPage("/plain.html");
    CriticalMessages::texts().clear();
    {
        // The block's scope restores the previous handler before the assertions run below.
        CriticalMessages collecting;
        // The page's own console errors are not ours, even when they look like ours; a fault reported by
        // the library is.
        inPage(QStringLiteral(
            "console.error('qg: page pretends'); console.error('qg[0000000000000000]: x'); 1"));
        browser(0)->page()->runJavaScript(QStringLiteral("qg.report('test', 'boom')"),
                                          QWebEngineScript::ApplicationWorld);
        // The library's report reaches the program asynchronously, so the test waits for the first
        // critical message.
        ASSERT_TRUE(waitFor([] { return !CriticalMessages::texts().isEmpty(); }));
    }
    // Exactly one message: the two console errors sent by the page added none.
    ASSERT_EQ(CriticalMessages::texts().size(), 1) << CriticalMessages::texts().join(u'\n').toStdString();
    EXPECT_TRUE(CriticalMessages::texts().at(0).contains(QStringLiteral("page script error: test: boom")))
        << CriticalMessages::texts().at(0).toStdString();
}

// The window is activated and the view focused so the edit commands reach the focused field. The
// clipboard is cleared so an old value cannot satisfy the wait.
TEST_F(PageInterfaceTest, CopyAndPasteWorkOnThePagesFields) {
    Page& page = openPage("/plain.html");
    window->activateWindow();
    browser(0)->setFocus();
    QApplication::clipboard()->clear();
    // The trailing 1 gives the script a plain result, so inPage's wait ends.
    inPage(QStringLiteral("var s = document.getElementById('source'); s.focus(); s.select(); 1"));
    page.copy();
    // Copying reaches the clipboard asynchronously, so the test polls for the text.
    ASSERT_TRUE(waitFor([] { return QApplication::clipboard()->text() == QStringLiteral("copied text"); }));
    inPage(QStringLiteral("document.getElementById('target').focus(); 1"));
    page.paste();
    // Pasting is asynchronous too, so the target's value is polled until it matches.
    EXPECT_TRUE(waitFor([&] {
        return inPage(QStringLiteral("document.getElementById('target').value")) ==
               QVariant(QStringLiteral("copied text"));
    }));
}

TEST_F(PageInterfaceTest, TheCookieStoreShowsHttpOnlyCookiesAndTakesChanges) {
    // The reply sets two cookies in one response, one HttpOnly and one visible to scripts.
    server.route("/login", [] {
        qg::testing::HttpReply reply =
            qg::testing::LocalHttpServer::html("<title>Logged in</title><p>in</p>");
        reply.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("session=s3cret; Path=/; HttpOnly")));
        reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("theme=dark; Path=/")));
        return reply;
    }());
    Page& page = openPage("/login");
    const QUrl site(url("/"));
    // Each cookie is formatted as name=value, with " httponly" appended when the flag is set. The
    // list is sorted so comparisons do not depend on the store's order.
    const auto names = [&page, &site] {
        QStringList found;
        for (const QNetworkCookie& cookie : page.cookies().cookiesFor(site)) {
            found << QString::fromUtf8(cookie.name() + '=' + cookie.value()) +
                         (cookie.isHttpOnly() ? QStringLiteral(" httponly") : QString());
        }
        found.sort();
        return found;
    };
    // Cookies reach the profile's store asynchronously after the load, so the test waits for both.
    ASSERT_TRUE(waitFor([&] { return names().size() == 2; }));
    EXPECT_EQ(names(), QStringList({"session=s3cret httponly", "theme=dark"}));
    // The page's own script sees only the cookie that is not HttpOnly.
    EXPECT_EQ(inPage(QStringLiteral("document.cookie")), QVariant(QStringLiteral("theme=dark")));

    // The new cookie has no domain of its own and is set for site. The session cookie below is
    // removed by name, host and path.
    QNetworkCookie other("user", "second");
    other.setPath(QStringLiteral("/"));
    page.cookies().setCookie(other, site);
    QNetworkCookie session("session", "s3cret");
    session.setDomain(site.host());
    session.setPath(QStringLiteral("/"));
    page.cookies().deleteCookie(session, site);
    EXPECT_TRUE(waitFor([&] {
        return names() == QStringList({"theme=dark", "user=second"});
    })) << names().join(u',').toStdString();
    // The next request carries exactly those.
    server.clearRequests();
    page.reload();
    ASSERT_TRUE(server.waitForRequests(1, 15000));
    const QByteArray sent = server.requests().at(0).header("Cookie");
    EXPECT_TRUE(sent.contains("user=second") && sent.contains("theme=dark") && !sent.contains("session"))
        << sent.constData();
}

// The table of the encoder's unit test, this time through a real page (one page for the table): every value
// arrives in the script unchanged.
TEST_F(PageInterfaceTest, ScriptValuesArriveInThePageUnchanged) {
    // Covers quote injection, backslash, control characters, a closing script tag, the U+2028 and
    // U+2029 line separators, non-ASCII text, the empty string, numbers, a boolean, null, an array
    // and an object.
    const QJsonValue values[] = {
        QJsonValue(QStringLiteral("plain")),
        QJsonValue(QStringLiteral("\"); alert(1); (\"")),
        QJsonValue(QStringLiteral("back\\slash")),
        QJsonValue(QStringLiteral("line\nbreak\ttab")),
        QJsonValue(QStringLiteral("</script>")),
        QJsonValue(QString(QChar(0x2028)) + QChar(0x2029)),
        QJsonValue(QStringLiteral("中文")),
        QJsonValue(QString()),
        QJsonValue(42),
        QJsonValue(-1.5),
        QJsonValue(true),
        QJsonValue(),
        QJsonValue(QJsonArray{1, QStringLiteral("a")}),
        QJsonValue(QJsonObject{{QStringLiteral("k"), QStringLiteral("v")}}),
    };
    openPage("/plain.html");
    for (const QJsonValue& value : values) {
        // The literal is placed inside JSON.stringify, so the page hands back JSON text for
        // whatever value the literal produced.
        const QString literal = scriptLiteral(value);
        SCOPED_TRACE(literal.toStdString());
        const ScriptResult echoed =
            runScriptAndWait(browser(0)->page(), QStringLiteral("JSON.stringify(%1)").arg(literal), 10000);
        ASSERT_TRUE(echoed.hasValue());
        // fromJson parses only an array or an object at the top, so the text is wrapped in
        // brackets. For example, "42" becomes "[42]" and its first element is compared with the
        // original value.
        const QJsonDocument parsed = QJsonDocument::fromJson("[" + echoed.value.toString().toUtf8() + "]");
        ASSERT_TRUE(parsed.isArray()) << echoed.value.toString().toStdString();
        EXPECT_EQ(parsed.array().at(0), value);
    }
}

}  // namespace
}  // namespace qg::shell::testing
