// Browser events end to end: pop-ups into tabs (and at the tab limit), pop-ups of the right-hand browser,
// captions from titles, the status text, the target browser, and the banner rotation.
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "shell/banner_box.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

// The caption tests below rely on this title having more than five characters: the tab should show
// the first five (ten GBK bytes) followed by "...", while the tooltip and window title keep all
// nine.
const QString kTargetTitle = QStringLiteral("目标页面的标题文字");

// Each test gets a fresh window, and four pages are served before any test starts. The opener page
// opens the target page on its own, with no user action, so the pop-up blocker decides whether
// that pop-up is let through.
class BrowserEventsTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/a.html", QStringLiteral("Page A"), "<p>A</p>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
        servePage("/target.html", kTargetTitle, "<p>target</p>");
        // The 50 ms timer lets the opener finish loading and be shown in its tab before its pop-up
        // request arrives.
        servePage("/opener.html", QStringLiteral("Opener"), "<p>opener</p>",
                  "<script>setTimeout(function () { window.open('/target.html'); }, 50);</script>");
    }

    // Runs script in the page's own world, as the page's scripts would.
    static void runInPage(BrowserView* view, const QString& script) {
        view->page()->runJavaScript(script, QWebEngineScript::MainWorld);
    }
    static void openPopUpFrom(BrowserView* view) {
        // A scripted window.open with no user gesture, so it goes through the same pop-up path as
        // a page opening one by itself.
        runInPage(view, QStringLiteral("window.open('/target.html');"));
    }

    // Pop-ups that pages open of themselves, which 禁止弹窗 keeps out, open from now on.
    void allowPopUps() const {
        // trigger() toggles the action, so a second call would switch blocking back on; the assert
        // makes that mistake fail loudly.
        ASSERT_TRUE(window->menu().blockPopups->isChecked());
        window->menu().blockPopups->trigger();
    }

    // Tab 0 with page A, then empty tabs up to count; pop-ups allowed.
    void fillTabsTo(int count) {
        setHomePage(url("/a.html"));
        openWindow();
        allowPopUps();
        ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
        // openInNewTab with an empty address adds a blank tab. With count 14 this gives tab 0 plus
        // 13 blank tabs, and the next tab a test opens is the fifteenth, which is the limit.
        while (tabCount() < count) {
            window->openInNewTab(QString());
        }
    }
};

TEST_F(BrowserEventsTest, APopUpOpensInANewTabCaptionedWithItsShortenedTitle) {
    setHomePage(url("/a.html"));
    openWindow();
    allowPopUps();
    browser(0)->navigate(url("/opener.html"));
    // The opener's pop-up must add exactly one tab and select it. The window title, address box
    // and current page then follow the new tab, while tab 0 keeps the opener.
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    EXPECT_EQ(tabBar()->currentIndex(), 1);
    ASSERT_TRUE(waitForLoad(browser(1), url("/target.html")));
    // Six Chinese characters and more: the first five (ten GBK bytes) and three dots.
    EXPECT_TRUE(waitFor([&] { return tabBar()->tabText(1) == QStringLiteral("目标页面的..."); }));
    EXPECT_EQ(tabBar()->tabToolTip(1), kTargetTitle);
    EXPECT_EQ(window->windowTitle(), kTargetTitle);
    EXPECT_EQ(addressBox()->currentText(), url("/target.html"));
    EXPECT_EQ(window->currentPageTitle(), kTargetTitle);
    EXPECT_EQ(window->currentPageUrl(), url("/target.html"));
    EXPECT_EQ(browser(0)->url().toString(), url("/opener.html"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Scans every request the server has logged since its last clearRequests for this exact path. The
// tests clear the log first, so only requests made after the tab limit is reached can count.
bool requested(const qg::testing::LocalHttpServer& server, const QByteArray& path) {
    for (const auto& request : server.requests()) {
        if (request.path() == path) {
            return true;
        }
    }
    return false;
}

// The burst page calls window.open fifty times once it loads, with a different query each time, so
// each call is a separate request.
TEST_F(BrowserEventsTest, AtTheTabLimitABurstOfPopUpsIsRefusedWithOneMessageAndNothingLoads) {
    servePage("/burst.html", QStringLiteral("Burst"), "<p>burst</p>",
              "<script>addEventListener('load', () => { for (let i = 0; i < 50; ++i)"
              " window.open('/target.html?' + i); });</script>");
    fillTabsTo(14);
    server.clearRequests();
    window->openInNewTab(url("/burst.html"));
    // This tab is the fifteenth, so every pop-up from it arrives with the tabs already at the
    // limit.
    ASSERT_EQ(tabCount(), 15);
    BrowserView* opener = browser(14);
    // A snapshot of the browser list, used to prove that no tab was added, removed or had its
    // browser replaced.
    const QList<BrowserView*> before = window->tabs().browsers();

    // The status label is expected to report all 50 refused requests, so waiting for it means the
    // whole burst has been handled.
    ASSERT_TRUE(waitFor([&] { return label("状态标签1")->text().contains(QStringLiteral(" 50 ")); }))
        << label("状态标签1")->text().toStdString();
    // A burst of fifty refusals should produce one message, not fifty.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({"程序限制最多打开15个窗口"}));
    EXPECT_EQ(window->tabs().browsers(), before);
    EXPECT_EQ(opener->url().toString(), url("/burst.html"));
    // A history count of one shows the refused pop-ups did not fall back to loading in the opener
    // itself.
    EXPECT_EQ(opener->page()->history()->count(), 1);
    EXPECT_FALSE(requested(server, "/target.html"));

    // The page's next load is a new burst: it hears of the limit again.
    opener->navigate(url("/burst.html?again"));
    // The one-message rule resets with each load, so this new load of the page brings a second
    // message and still fetches no target.
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.size() == 2; }));
    EXPECT_FALSE(requested(server, "/target.html"));
}

TEST_F(BrowserEventsTest, AtTheTabLimitAPopUpFromABackgroundTabLeavesTheSelectedTabAlone) {
    fillTabsTo(14);
    window->openInNewTab(url("/b.html"));
    ASSERT_TRUE(waitForLoad(browser(14), url("/b.html")));
    tabBar()->setCurrentIndex(0);  // the user moves on before the pop-up comes
    server.clearRequests();
    openPopUpFrom(browser(14));
    ASSERT_TRUE(waitFor([&] { return !dialogs.messages.isEmpty(); }));
    // Gives any late navigation time to show up before the test checks that neither the selected
    // tab nor the opener moved.
    spin(300);
    EXPECT_EQ(browser(0)->url().toString(), url("/a.html"));
    EXPECT_EQ(browser(14)->url().toString(), url("/b.html"));
    EXPECT_EQ(tabCount(), 15);
    EXPECT_FALSE(requested(server, "/target.html"));
}

TEST_F(BrowserEventsTest, APopUpOpenedWhileTheUserLooksElsewhereGetsItsOwnCaption) {
    // The 800 ms delay keeps the pop-up's title from arriving until after the test has switched
    // back to tab 0.
    server.route("/slow-target.html", [] {
        auto reply = qg::testing::LocalHttpServer::html("<title>Slow target</title><p>t</p>");
        reply.delayMs = 800;
        return reply;
    }());
    setHomePage(url("/a.html"));
    openWindow();
    allowPopUps();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    runInPage(browser(0), QStringLiteral("window.open('/slow-target.html');"));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    // Before any title arrives, the caption is the full address, which is not shortened like a
    // title is.
    EXPECT_EQ(window->tabs().tabCaption(1), url("/slow-target.html"));
    tabBar()->setCurrentIndex(0);
    // The title still reaches the tab that is not selected. "Slow target" is 11 bytes, so it is
    // cut to ten bytes plus "...".
    ASSERT_TRUE(waitFor([&] { return window->tabs().tabCaption(1) == QStringLiteral("Slow targe..."); }));
    // Even a six-byte title gets the dots: each title caption ends with "...".
    EXPECT_EQ(window->tabs().tabCaption(0), QStringLiteral("Page A..."));
    // The window title follows only the selected tab, so a background pop-up does not change it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page A"));
    tabBar()->setCurrentIndex(1);
    EXPECT_EQ(window->tabs().tabCaption(1), QStringLiteral("Slow targe..."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Slow target"));
}

TEST_F(BrowserEventsTest, APopUpFromALoneBlankTabReplacesItsBrowserInsideItsOwnEvent) {
    // A page titled "about:blank" gives the blank-tab caption, so its own pop-up runs into the reuse case
    // while the request of that very browser is being handled.
    servePage("/blank-titled.html", QStringLiteral("about:blank"), "<p>x</p>");
    setHomePage(url("/blank-titled.html"));
    openWindow();
    allowPopUps();
    // A QPointer becomes null when the opener is deleted, so the test can check that it was
    // destroyed without touching a dangling pointer.
    QPointer<BrowserView> opener = browser(0);
    ASSERT_TRUE(waitFor([&] { return captions() == QStringList({"about:blan..."}); }));
    openPopUpFrom(opener);
    // The tab's browser is swapped for a new one rather than a tab being added.
    ASSERT_TRUE(waitFor([&] { return browser(0) != opener.data(); }));
    EXPECT_EQ(tabCount(), 1);
    EXPECT_TRUE(waitForLoad(browser(0), url("/target.html")));
    EXPECT_TRUE(waitFor([&] { return opener.isNull(); }));
    // The replacement browser must be shown in place of the one it replaced.
    EXPECT_TRUE(browser(0)->isVisible());
}

TEST_F(BrowserEventsTest, APopUpOfTheRightPaneReplacesItsOwnPage) {
    setHomePage(url("/a.html"));
    openWindow();
    allowPopUps();
    // Shows the right-hand pane, so its browser exists and can load pages.
    window->togglePostingView();
    window->rightBrowser()->navigate(url("/opener.html"));
    // The opener's pop-up should load in the right browser itself, and no tab or message should
    // appear.
    EXPECT_TRUE(waitForLoad(window->rightBrowser(), url("/target.html")));
    EXPECT_EQ(tabCount(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BrowserEventsTest, ABackgroundTabsNewPageRenamesOnlyItsOwnTab) {
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitFor([&] { return tabBar()->tabText(0) == QStringLiteral("Page A..."); }));
    window->openInNewTab(url("/opener.html"));
    ASSERT_TRUE(waitFor([&] { return tabBar()->tabText(1) == QStringLiteral("Opener..."); }));
    tabBar()->setCurrentIndex(0);

    // The page of tab 1 moves itself on while the user looks at tab 0.
    runInPage(browser(1), QStringLiteral("location.href = '/b.html';"));
    ASSERT_TRUE(waitFor([&] { return tabBar()->tabText(1) == QStringLiteral("Page B..."); }));
    EXPECT_EQ(tabBar()->tabToolTip(1), QStringLiteral("Page B"));
    EXPECT_EQ(tabBar()->tabText(0), QStringLiteral("Page A..."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page A"));
    // The address box and current page still describe the selected tab 0, not the tab that
    // navigated.
    EXPECT_EQ(addressBox()->currentText(), url("/a.html"));
    EXPECT_EQ(window->currentPageTitle(), QStringLiteral("Page A"));
    EXPECT_EQ(window->currentPageUrl(), url("/a.html"));

    // A title that tab 0 changes itself goes to tab 0.
    runInPage(browser(0), QStringLiteral("document.title = 'Late';"));
    // A script that changes the title after load also renames the tab, and for the selected tab
    // the window title too.
    ASSERT_TRUE(waitFor([&] { return tabBar()->tabText(0) == QStringLiteral("Late..."); }));
    EXPECT_EQ(tabBar()->tabText(1), QStringLiteral("Page B..."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Late"));
}

TEST_F(BrowserEventsTest, AnAmpersandInATitleOrAnAddressShowsAsItselfInTheCaption) {
    servePage("/amp.html", QStringLiteral("A&B"), "<p>amp</p>");
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    server.route("/slow-amp.html", [] {
        auto reply = qg::testing::LocalHttpServer::html("<title>x</title>");
        // The 1.5 s delay keeps the new tab's caption as its address while the next asserts run.
        reply.delayMs = 1500;
        return reply;
    }());
    window->openInNewTab(url("/slow-amp.html?a=1&b=2"));
    // The tab strip draws "&&" as one "&" and marks no key with it.
    EXPECT_EQ(tabBar()->tabText(1), url("/slow-amp.html?a=1&&b=2"));
    // The tab manager keeps the plain text; only the tab strip's copy has its "&" doubled.
    EXPECT_EQ(window->tabs().tabCaption(1), url("/slow-amp.html?a=1&b=2"));
    browser(0)->navigate(url("/amp.html"));
    ASSERT_TRUE(waitFor([&] { return window->tabs().tabCaption(0) == QStringLiteral("A&B..."); }));
    // A title goes through the same doubling as an address does.
    EXPECT_EQ(tabBar()->tabText(0), QStringLiteral("A&&B..."));
    EXPECT_EQ(tabBar()->tabToolTip(0), QStringLiteral("A&B"));
}

TEST_F(BrowserEventsTest, TheStatusLabelShowsTheLinkUnderTheMouse) {
    servePage(
        "/links.html", QStringLiteral("Links"),
        "<a id='l' href='/b.html' style='display:block;width:400px;height:200px;background:#ccd'>link</a>",
        "<style>body{margin:0}</style>");
    setHomePage(url("/links.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/links.html")));
    QLabel* status = label("状态标签1");
    // After the load the status label settles on this text, which is also what it returns to once
    // the mouse leaves the link.
    EXPECT_TRUE(waitFor([&] { return status->text() == QStringLiteral("完成"); }));
    // The focus proxy is the widget that draws the page, so positions are mapped from it.
    QWidget* page = browser(0)->focusProxy();
    ASSERT_NE(page, nullptr);
    // Starting off the link means the move onto it is a real change of hover.
    QCursor::setPos(page->mapToGlobal(QPoint(600, 400)));
    spin(100);
    QCursor::setPos(page->mapToGlobal(QPoint(100, 100)));
    EXPECT_TRUE(waitFor([&] { return status->text() == url("/b.html"); }));
    QCursor::setPos(page->mapToGlobal(QPoint(600, 400)));
    EXPECT_TRUE(waitFor([&] { return status->text() == QStringLiteral("完成"); }));
}

TEST_F(BrowserEventsTest, ClicksAndDownloadsChooseTheTargetBrowser) {
    setHomePage(url("/a.html"));
    openWindow();
    // What the module runner goes back to its first step on: the right-hand page begins a load.
    QSignalSpy runnerResets(window->rightPage(), &Page::loadStarted);
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    // This label shows which pane key and toolbar commands act on.
    QLabel* indicator = label("透明标签3");
    EXPECT_EQ(window->targetBrowser(), browser(0));
    EXPECT_EQ(indicator->text(), QStringLiteral("控制左窗口"));

    window->togglePostingView();
    BrowserView* right = window->rightBrowser();
    right->navigate(url("/a.html"));
    ASSERT_TRUE(waitForLoad(right, url("/a.html")));
    right->navigate(url("/b.html"));
    ASSERT_TRUE(waitForLoad(right, url("/b.html")));
    EXPECT_EQ(window->targetBrowser(), right);
    EXPECT_EQ(indicator->text(), QStringLiteral("控制右窗口"));
    // Each of the two navigations of the right page starts a load, so there are at least two.
    EXPECT_GE(runnerResets.count(), 2);

    // A press in the left page targets it; a press in the right page targets that one again.
    QTest::mousePress(browser(0)->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(browser(0)->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(window->targetBrowser(), browser(0));
    EXPECT_EQ(indicator->text(), QStringLiteral("控制左窗口"));
    // Counted before the click, so the check below proves that a click alone starts no load.
    const int resetsBefore = runnerResets.count();
    QTest::mousePress(right->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(right->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(window->targetBrowser(), right);
    EXPECT_EQ(indicator->text(), QStringLiteral("控制右窗口"));
    EXPECT_EQ(runnerResets.count(), resetsBefore);  // a click does not reset the runner

    // "后退" now acts on the right pane.
    window->toolbar().back->trigger();
    // The right pane goes back from b.html to a.html, and the left pane, already on a.html, stays
    // where it is.
    EXPECT_TRUE(waitForLoad(right, url("/a.html")));
    EXPECT_EQ(browser(0)->url().toString(), url("/a.html"));
}

TEST_F(BrowserEventsTest, APagesOwnPopUpIsKeptOutUntilTheBlockerIsSwitchedOff) {
    servePage("/sentinel.html", QStringLiteral("Sentinel"), "<p>s</p>");
    setHomePage(url("/opener.html"));
    openWindow();
    // The opener's pop-up has had its turn once a later load in the same tab has finished.
    ASSERT_TRUE(waitForLoad(browser(0), url("/opener.html")));
    // The status label reports the single refused pop-up, so the blocker has already dealt with
    // it.
    ASSERT_TRUE(waitFor([&] { return label("状态标签1")->text().contains(QStringLiteral(" 1 ")); }));
    browser(0)->navigate(url("/sentinel.html"));
    ASSERT_TRUE(waitForLoad(browser(0), url("/sentinel.html")));
    // Still one tab after a later load finished, so the opener's pop-up was kept out rather than
    // only delayed.
    EXPECT_EQ(tabCount(), 1);
    allowPopUps();
    EXPECT_FALSE(window->menu().blockPopups->isChecked());
    browser(0)->navigate(url("/opener.html"));
    // Reloading the opener with the blocker off now lets its pop-up through as a second tab.
    EXPECT_TRUE(waitFor([&] { return tabCount() == 2; }));
}

// ---- Banner -------------------------------------------------------------------------------------------

QByteArray pngOfColour(Qt::GlobalColor colour) {
    // A solid 120x40 picture, so any one pixel identifies which banner is shown.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class BannerTest : public BrowserEventsTest {
protected:
    // Serves the banner list along with two pictures. The list is read as alternating lines, each
    // picture address followed by its link.
    void serveBanners(const QByteArray& list) {
        server.route("/tupian.html", qg::testing::LocalHttpServer::text(list, "text/html"));
        server.route("/red.png", qg::testing::LocalHttpServer::text(pngOfColour(Qt::red), "image/png"));
        server.route("/blue.png", qg::testing::LocalHttpServer::text(pngOfColour(Qt::blue), "image/png"));
    }

    MainWindow& openWithFastBanners() {
        ShellOptions options = defaultOptions();
        // A 150 ms rotation period keeps each test to a few banner changes.
        options.bannerPeriodMs = 150;
        return openWindow(options);
    }

    QColor shownColour() const {
        const QPixmap picture = window->findChild<BannerBox*>(QStringLiteral("图片框1"))->pixmap();
        // An invalid QColor means the banner box holds no picture, which is how the tests detect
        // "shows nothing".
        return picture.isNull() ? QColor() : picture.toImage().pixelColor(5, 5);
    }
};

TEST_F(BannerTest, FourLinesRotateThroughTwoPicturesAndTheirLinks) {
    serveBanners(QStringList({url("/red.png"), url("/a.html"), url("/blue.png"), url("/b.html")})
                     .join("\r\n")
                     .toUtf8());
    openWithFastBanners();
    // Every line counts, so two picture and link pairs give four entries.
    ASSERT_EQ(window->adList().size(), 4);
    QSignalSpy shown(window.get(), &MainWindow::bannerShown);
    ASSERT_TRUE(shown.wait(15000));
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(window->adLink(), url("/a.html"));
    ASSERT_TRUE(shown.wait(15000));
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(window->adLink(), url("/b.html"));
    ASSERT_TRUE(shown.wait(15000));
    // After the second pair, the rotation wraps back to the first.
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(window->adLink(), url("/a.html"));

    // A click opens the link of the banner shown.
    const int before = tabCount();
    QTest::mouseClick(window->findChild<BannerBox*>(QStringLiteral("图片框1")), Qt::LeftButton);
    // A click opens the shown link in a new tab at index before, which the load check below relies
    // on.
    EXPECT_EQ(tabCount(), before + 1);
    EXPECT_TRUE(waitForLoad(browser(before), url("/a.html")));
}

TEST_F(BannerTest, AnEmptyListShowsNothing) {
    serveBanners("");
    openWithFastBanners();
    EXPECT_TRUE(window->adList().isEmpty());
    QSignalSpy shown(window.get(), &MainWindow::bannerShown);
    // An empty list still signals each turn, but with no picture and no link.
    ASSERT_TRUE(shown.wait(15000));
    EXPECT_FALSE(shownColour().isValid());
    EXPECT_TRUE(window->adLink().isEmpty());
}

TEST_F(BannerTest, AnImageLineWithoutItsLinkShowsNothingInItsTurn) {
    serveBanners((url("/red.png") + "\r\n" + url("/a.html") + "\r\n" + url("/blue.png")).toUtf8());
    openWithFastBanners();
    QSignalSpy shown(window.get(), &MainWindow::bannerShown);
    ASSERT_TRUE(shown.wait(15000));
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    ASSERT_TRUE(shown.wait(15000));
    // The third line, a picture with no link after it, gets a turn of its own that shows nothing
    // and has no link.
    EXPECT_FALSE(shownColour().isValid());
    EXPECT_TRUE(window->adLink().isEmpty());
    ASSERT_TRUE(shown.wait(15000));
    // Then the rotation wraps back to the first pair.
    EXPECT_EQ(shownColour(), QColor(Qt::red));
}

TEST_F(BannerTest, APictureThatCannotBeFetchedShowsNothingButKeepsItsLink) {
    serveBanners((url("/missing.png") + "\r\n" + url("/a.html")).toUtf8());
    openWithFastBanners();
    QSignalSpy shown(window.get(), &MainWindow::bannerShown);
    ASSERT_TRUE(shown.wait(15000));
    // The picture fetch fails, yet the turn still happens and keeps the link from the next line.
    EXPECT_FALSE(shownColour().isValid());
    EXPECT_EQ(window->adLink(), url("/a.html"));
}

}  // namespace
}  // namespace qg::shell::testing
