// Document access end to end: the page script library in its own world, the script runner's waits, values
// passed into scripts, dragged links from the hooked document, and the web view under a screen point.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "shell/document_access.h"
#include "shell/page_script_runner.h"
#include "shell/script_call.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

const QByteArray kLinkPage =
    "<a id='link' href='/b.html' style='display:block;width:300px;height:80px;font-size:40px'>drag me</a>"
    "<p id='text' style='font-size:30px'>plain text</p>";

class DocumentAccessTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/drag.html", QStringLiteral("Drag"), kLinkPage, "<style>body{margin:0}</style>");
        servePage("/drag2.html", QStringLiteral("Drag 2"),
                  "<a id='link' href='/c.html' style='display:block;width:300px;height:80px'>other</a>");
        servePage("/frames.html", QStringLiteral("Frames"),
                  "<a id='link' href='/b.html'>link</a><iframe src='/b.html'></iframe>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
        servePage("/c.html", QStringLiteral("Page C"), "<p>C</p>");
    }

    // Lets the page end a drag on an element, as the engine does when a drag of it ends.
    void endDragOn(BrowserView* view, const char* elementId) {
        view->page()->runJavaScript(
            QStringLiteral(
                "document.getElementById(%1).dispatchEvent(new DragEvent('dragend', {bubbles: true}));")
                .arg(scriptLiteral(QString::fromUtf8(elementId))),
            QWebEngineScript::MainWorld);
    }

    // Opens the page in the first tab and waits until it is hooked.
    void openHooked(const QByteArray& path) {
        setHomePage(url(path));
        openWindow();
        QSignalSpy answered(&window->documentHook(), &DocumentHook::hookAnswered);
        ASSERT_TRUE(waitForLoad(browser(0), url(path)));
        ASSERT_TRUE(waitFor([&] { return window->documentHook().hookedView() == browser(0); }));
    }
};

TEST_F(DocumentAccessTest, ThePageScriptLibraryIsOutOfThePagesReach) {
    openHooked("/drag.html");
    EXPECT_EQ(runScriptAndWait(browser(0)->page(), QStringLiteral("typeof qg")),
              QVariant(QStringLiteral("object")));
    std::optional<QVariant> inPage;
    bool answered = false;
    browser(0)->page()->runJavaScript(QStringLiteral("typeof window.qg"), QWebEngineScript::MainWorld,
                                      [&](const QVariant& value) {
                                          inPage = value;
                                          answered = true;
                                      });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_EQ(inPage, QVariant(QStringLiteral("undefined")));
}

TEST_F(DocumentAccessTest, ALinkDraggedOutOfTheSelectedPageOpensInANewTab) {
    openHooked("/drag.html");
    endDragOn(browser(0), "link");
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    EXPECT_TRUE(waitForLoad(browser(1), url("/b.html")));
}

TEST_F(DocumentAccessTest, ARealMouseDragOfALinkOpensItInANewTab) {
    openHooked("/drag.html");
    window->activateWindow();
    const QPoint start = browser(0)->mapToGlobal(QPoint(60, 40));
    const QPoint end = browser(0)->mapToGlobal(QPoint(500, 400));
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"mousemove",
                                              QString::number(start.x()),
                                              QString::number(start.y()),
                                              "sleep",
                                              "0.3",
                                              "mousedown",
                                              "1",
                                              "sleep",
                                              "0.2",
                                              "mousemove",
                                              QString::number(start.x() + 30),
                                              QString::number(start.y() + 30),
                                              "sleep",
                                              "0.2",
                                              "mousemove",
                                              QString::number(end.x()),
                                              QString::number(end.y()),
                                              "sleep",
                                              "0.3",
                                              "mouseup",
                                              "1"});
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    EXPECT_TRUE(waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }, 20000));
    EXPECT_TRUE(waitForLoad(browser(1), url("/b.html")));
}

TEST_F(DocumentAccessTest, AnElementOutsideALinkOpensAnEmptyTab) {
    openHooked("/drag.html");
    endDragOn(browser(0), "text");
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    EXPECT_EQ(tabBar()->tabText(1), QString());
    EXPECT_TRUE(browser(1)->url().isEmpty());
}

TEST_F(DocumentAccessTest, OnlyTheDocumentHookedLastReports) {
    openHooked("/drag.html");
    BrowserView* first = browser(0);
    window->openInNewTab(url("/drag2.html"));
    BrowserView* second = browser(1);
    ASSERT_TRUE(waitForLoad(second, url("/drag2.html")));
    ASSERT_TRUE(waitFor([&] { return window->documentHook().hookedView() == second; }));

    endDragOn(first, "link");  // the old hook no longer reports
    spin(500);
    EXPECT_EQ(tabCount(), 2);
    endDragOn(second, "link");
    ASSERT_TRUE(waitFor([&] { return tabCount() == 3; }));
    EXPECT_TRUE(waitForLoad(browser(2), url("/c.html")));

    // Back on the first tab, its document is hooked again and the second one is silent.
    tabBar()->setCurrentIndex(0);
    ASSERT_TRUE(waitFor([&] { return window->documentHook().hookedView() == first; }));
    endDragOn(second, "link");
    spin(500);
    EXPECT_EQ(tabCount(), 3);
    endDragOn(first, "link");
    EXPECT_TRUE(waitFor([&] { return tabCount() == 4; }));
}

TEST_F(DocumentAccessTest, APageWithFramesIsNotHookedAndThePreviousHookStays) {
    openHooked("/drag.html");
    BrowserView* first = browser(0);
    QSignalSpy answered(&window->documentHook(), &DocumentHook::hookAnswered);
    window->openInNewTab(url("/frames.html"));
    BrowserView* framed = browser(1);
    ASSERT_TRUE(waitForLoad(framed, url("/frames.html")));
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant>& answer : answered) {
            if (answer.at(0).value<BrowserView*>() == framed && answer.at(1).toBool() == false) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(window->documentHook().hookedView(), first);
    endDragOn(framed, "link");
    spin(500);
    EXPECT_EQ(tabCount(), 2);
}

TEST_F(DocumentAccessTest, TheWebViewUnderAScreenPointIsFound) {
    openHooked("/drag.html");
    BrowserView* shown = browser(0);
    EXPECT_EQ(webViewAtScreenPoint(shown->mapToGlobal(QPoint(100, 100))), shown);
    EXPECT_EQ(webViewAtScreenPoint(addressBox()->mapToGlobal(QPoint(5, 5))), nullptr);
    EXPECT_EQ(webViewAtScreenPoint(QPoint(-500, -500)), nullptr);
}

// ---- Script runner ------------------------------------------------------------------------------------

TEST_F(DocumentAccessTest, TheRunnerReturnsTheScriptsResult) {
    openHooked("/drag.html");
    EXPECT_EQ(runScriptAndWait(browser(0)->page(), QStringLiteral("document.getElementById('link').href")),
              QVariant(url("/b.html")));
    EXPECT_EQ(runScriptAndWait(browser(0)->page(), QStringLiteral("qg.frameCount()")), QVariant(0));
    EXPECT_FALSE(runScriptAndWait(nullptr, QStringLiteral("1")));
}

TEST_F(DocumentAccessTest, TheRunnerGivesUpAfterItsTimeLimit) {
    openHooked("/drag.html");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(
        runScriptAndWait(browser(0)->page(),
                         QStringLiteral("var end = Date.now() + 1500; while (Date.now() < end) {} 1"), 200));
    EXPECT_LT(clock.elapsed(), 1400);
    EXPECT_FALSE(isWaitingForScript());
    spin(1600);  // the late answer arrives after the wait and harms nothing
    EXPECT_EQ(runScriptAndWait(browser(0)->page(), QStringLiteral("2")), QVariant(2));
}

TEST_F(DocumentAccessTest, TheRunnerStopsWaitingWhenThePageGoes) {
    openHooked("/drag.html");
    window->openInNewTab(url("/drag.html"));
    BrowserView* doomed = browser(1);
    ASSERT_TRUE(waitForLoad(doomed, url("/drag.html")));
    QTimer::singleShot(150, window.get(), [this, doomed] {
        window->closeCurrentTab();
        delete doomed;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runScriptAndWait(
        doomed->page(), QStringLiteral("var end = Date.now() + 3000; while (Date.now() < end) {} 1"), 10000));
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(DocumentAccessTest, TheRunnerStopsWaitingWhenThePageLoadsAnotherDocument) {
    openHooked("/drag.html");
    BrowserView* view = browser(0);
    QTimer::singleShot(100, view, [view, this] { view->navigate(url("/c.html")); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runScriptAndWait(
        view->page(), QStringLiteral("var end = Date.now() + 3000; while (Date.now() < end) {} 1"), 10000));
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(DocumentAccessTest, AWaitStartedDuringAnotherWaitReturnsAtOnce) {
    openHooked("/drag.html");
    std::optional<QVariant> inner = QVariant(QStringLiteral("not run"));
    QTimer::singleShot(50, window.get(),
                       [&] { inner = runScriptAndWait(browser(0)->page(), QStringLiteral("1")); });
    const std::optional<QVariant> outer = runScriptAndWait(
        browser(0)->page(), QStringLiteral("var end = Date.now() + 400; while (Date.now() < end) {} 'outer'"),
        5000);
    EXPECT_EQ(outer, QVariant(QStringLiteral("outer")));
    EXPECT_FALSE(inner.has_value());
}

// The same table as the unit test of the encoder, this time through a real page: every value arrives in the
// script unchanged.
class ScriptValueTest : public DocumentAccessTest, public ::testing::WithParamInterface<QJsonValue> {};

TEST_P(ScriptValueTest, ArrivesInThePageUnchanged) {
    openHooked("/drag.html");
    const std::optional<QVariant> echoed =
        runScriptAndWait(browser(0)->page(), scriptCall(QStringLiteral("JSON.stringify"), {GetParam()}));
    ASSERT_TRUE(echoed);
    const QJsonDocument parsed = QJsonDocument::fromJson("[" + echoed->toString().toUtf8() + "]");
    ASSERT_TRUE(parsed.isArray()) << echoed->toString().toStdString();
    EXPECT_EQ(parsed.array().at(0), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScriptValueTest,
    ::testing::Values(QJsonValue(QStringLiteral("plain")), QJsonValue(QStringLiteral("\"); alert(1); (\"")),
                      QJsonValue(QStringLiteral("back\\slash")),
                      QJsonValue(QStringLiteral("line\nbreak\ttab")), QJsonValue(QStringLiteral("</script>")),
                      QJsonValue(QString(QChar(0x2028)) + QChar(0x2029)), QJsonValue(QStringLiteral("中文")),
                      QJsonValue(QString()), QJsonValue(42), QJsonValue(-1.5), QJsonValue(true), QJsonValue(),
                      QJsonValue(QJsonArray{1, QStringLiteral("a")}),
                      QJsonValue(QJsonObject{{QStringLiteral("k"), QStringLiteral("v")}})));

}  // namespace
}  // namespace qg::shell::testing
