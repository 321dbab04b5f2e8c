// Document access end to end: the page script library in its own world, dragged links from the hooked
// document, and the web view under a screen point.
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
#include "shell/document_hook.h"
#include "shell/page_script_runner.h"
#include "shell/script_call.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

// The link is a 300x80 block with 40 px text, so a point such as (60, 40) lands on it. Below it
// sits a paragraph that is not a link.
const QByteArray kLinkPage =
    "<a id='link' href='/b.html' style='display:block;width:300px;height:80px;font-size:40px'>drag me</a>"
    "<p id='text' style='font-size:30px'>plain text</p>";

class DocumentAccessTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // The zero margin keeps the link at the view's top left, which the mouse-drag test depends
        // on.
        servePage("/drag.html", QStringLiteral("Drag"), kLinkPage, "<style>body{margin:0}</style>");
        servePage("/drag2.html", QStringLiteral("Drag 2"),
                  "<a id='link' href='/c.html' style='display:block;width:300px;height:80px'>other</a>");
        // A page with a frame, which the hook is expected to refuse.
        servePage("/frames.html", QStringLiteral("Frames"),
                  "<a id='link' href='/b.html'>link</a><iframe src='/b.html'></iframe>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
        servePage("/c.html", QStringLiteral("Page C"), "<p>C</p>");
    }

    // Lets the page end a drag on an element, as the engine does when a drag of it ends.
    void endDragOn(BrowserView* view, const char* elementId) {
        // The event bubbles, so a listener on any ancestor sees it with the element as its target.
        // scriptLiteral quotes the id for the script.
        view->page()->runJavaScript(
            QStringLiteral(
                "document.getElementById(%1).dispatchEvent(new DragEvent('dragend', {bubbles: true}));")
                .arg(scriptLiteral(QString::fromUtf8(elementId))),
            QWebEngineScript::MainWorld);
    }

    // Makes the page's library send an event after everything it has sent so far, and waits for it: the
    // program has then handled whatever the page reported before.
    bool sentinelArrives(BrowserView* view) {
        // Argument 1 of each scriptEvent is the event name, which is how the sentinel is picked
        // out.
        QSignalSpy events(&view->browserPage(), &Page::scriptEvent);
        // qg lives only in the application world, as the first test shows, so the sentinel must be
        // sent from there.
        view->page()->runJavaScript(QStringLiteral("qg.send('core', 'sentinel', [])"),
                                    QWebEngineScript::ApplicationWorld);
        return waitFor([&] {
            for (const QList<QVariant>& event : events) {
                if (event.at(1).toString() == QStringLiteral("sentinel")) {
                    return true;
                }
            }
            return false;
        });
    }

    // Opens the page in the first tab and waits until it is hooked.
    void openHooked(const QByteArray& path) {
        setHomePage(url(path));
        openWindow();
        QSignalSpy answered(&window->documentHook(), &DocumentHook::hookAnswered);
        ASSERT_TRUE(waitForLoad(browser(0), url(path)));
        // Hooking follows the load, so this waits until the hook reports tab 0's page.
        ASSERT_TRUE(
            waitFor([&] { return window->documentHook().hookedPage() == &browser(0)->browserPage(); }));
    }
};

TEST_F(DocumentAccessTest, ThePageScriptLibraryIsOutOfThePagesReach) {
    openHooked("/drag.html");
    // runScriptAndWait sees qg as an object, while the page's own world below sees it as
    // undefined.
    EXPECT_EQ(runScriptAndWait(browser(0)->page(), QStringLiteral("typeof qg"), 5000).value,
              QVariant(QStringLiteral("object")));
    // The page's own world: the answer goes to shared state, which outlives a wait that gives up.
    auto inPage = std::make_shared<std::optional<QVariant>>();
    browser(0)->page()->runJavaScript(QStringLiteral("typeof window.qg"), QWebEngineScript::MainWorld,
                                      [inPage](const QVariant& value) { *inPage = value; });
    ASSERT_TRUE(waitFor([&] { return inPage->has_value(); }));
    EXPECT_EQ(**inPage, QVariant(QStringLiteral("undefined")));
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
    // (60, 40) is on the link, and (500, 400) is well outside the link block.
    const QPoint start = browser(0)->mapToGlobal(QPoint(60, 40));
    const QPoint end = browser(0)->mapToGlobal(QPoint(500, 400));
    QProcess xdotool;
    // A real pointer drag: press on the link, a 30 px step to start the drag, then a move far away
    // before release. The sleeps let the engine see each step on its own.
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
    // The tool is given up to 20 s to play out all its sleeps and moves.
    EXPECT_TRUE(waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }, 20000));
    EXPECT_TRUE(waitForLoad(browser(1), url("/b.html")));
}

TEST_F(DocumentAccessTest, AnElementOutsideALinkOpensAnEmptyTab) {
    openHooked("/drag.html");
    endDragOn(browser(0), "text");
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    // Ending a drag on an element that is not a link gives a tab with no caption and no address.
    EXPECT_EQ(tabBar()->tabText(1), QString());
    EXPECT_TRUE(browser(1)->url().isEmpty());
}

TEST_F(DocumentAccessTest, OnlyTheDocumentHookedLastReports) {
    openHooked("/drag.html");
    BrowserView* first = browser(0);
    window->openInNewTab(url("/drag2.html"));
    BrowserView* second = browser(1);
    ASSERT_TRUE(waitForLoad(second, url("/drag2.html")));
    ASSERT_TRUE(waitFor([&] { return window->documentHook().hookedPage() == &second->browserPage(); }));

    endDragOn(first, "link");  // the old hook no longer reports
    // The sentinel shows the program has handled whatever the first page sent, so the unchanged
    // tab count is final.
    ASSERT_TRUE(sentinelArrives(first));
    EXPECT_EQ(tabCount(), 2);
    endDragOn(second, "link");
    ASSERT_TRUE(waitFor([&] { return tabCount() == 3; }));
    EXPECT_TRUE(waitForLoad(browser(2), url("/c.html")));

    // Back on the first tab, its document is hooked again and the second one is silent.
    tabBar()->setCurrentIndex(0);
    ASSERT_TRUE(waitFor([&] { return window->documentHook().hookedPage() == &first->browserPage(); }));
    endDragOn(second, "link");
    ASSERT_TRUE(sentinelArrives(second));
    EXPECT_EQ(tabCount(), 3);
    endDragOn(first, "link");
    // The re-hooked first page reports again, so its drag adds a fourth tab.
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
            // Each answer carries the page and whether hooking it succeeded; the framed page must
            // be refused.
            if (answer.at(0).value<Page*>() == &framed->browserPage() && answer.at(1).toBool() == false) {
                return true;
            }
        }
        return false;
    }));
    // The refusal leaves the hook on the first tab's page rather than clearing it.
    EXPECT_EQ(window->documentHook().hookedPage(), &first->browserPage());
    endDragOn(framed, "link");
    // The framed page's drag is handled yet opens nothing, because that page is not hooked.
    ASSERT_TRUE(sentinelArrives(framed));
    EXPECT_EQ(tabCount(), 2);
}

TEST_F(DocumentAccessTest, TheWebViewUnderAScreenPointIsFound) {
    openHooked("/drag.html");
    BrowserView* shown = browser(0);
    // Points in the shown browser find it, while points over the address box or off every screen
    // find no web view.
    EXPECT_EQ(webViewAtScreenPoint(shown->mapToGlobal(QPoint(100, 100))), shown);
    EXPECT_EQ(webViewAtScreenPoint(addressBox()->mapToGlobal(QPoint(5, 5))), nullptr);
    EXPECT_EQ(webViewAtScreenPoint(QPoint(-500, -500)), nullptr);
}

}  // namespace
}  // namespace qg::shell::testing
