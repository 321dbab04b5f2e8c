// Tabs end to end: opening with the 15-tab limit, reusing a lone blank tab, closing, undo and the history
// list, the toolbar, and the single and split layouts.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "shell/drop_down_tool_button.h"
#include "shell/splitter_bar.h"
#include "shell/tab_manager.h"
#include "shell/window_layout.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

// Every tab test gets three titled pages served before the window opens.
class TabsTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/a.html", QStringLiteral("Page A"), "<p>A</p>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
        servePage("/c.html", QStringLiteral("Page C"), "<p>C</p>");
    }

    // Finds the button by an object name equal to its caption, searching at any depth under the
    // toolbar.
    QToolButton* toolbarButton(const char* caption) const {
        auto* toolbar = window->findChild<QWidget*>(QStringLiteral("标准按钮工具条"));
        return toolbar->findChild<QToolButton*>(QString::fromUtf8(caption));
    }

    // Opens the three pages in tabs 0..2 (tab 0 is the home page).
    void openThreeTabs() {
        setHomePage(url("/a.html"));
        openWindow();
        ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
        // One after the other: a title goes to the tab that was selected at the last download start.
        window->openInNewTab(url("/b.html"));
        ASSERT_TRUE(waitForLoad(browser(1), url("/b.html")));
        // Captions are the title followed by "...", and tab 1 must have its own title before tab 2
        // starts.
        ASSERT_TRUE(waitFor([&] { return tabBar()->tabText(1) == QStringLiteral("Page B..."); }));
        window->openInNewTab(url("/c.html"));
        ASSERT_EQ(tabCount(), 3);
        ASSERT_TRUE(waitForLoad(browser(2), url("/c.html")));
        ASSERT_TRUE(waitFor([&] { return tabBar()->tabText(2) == QStringLiteral("Page C..."); }));
    }
};

TEST_F(TabsTest, TheFirstTabOpensTheHomePage) {
    setHomePage(url("/a.html"));
    openWindow();
    EXPECT_EQ(tabCount(), 1);
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    // The caption adds "..." to the title, while the window title below is the plain page title.
    EXPECT_TRUE(waitFor([&] { return captions() == QStringList({"Page A..."}); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page A"));
    EXPECT_EQ(addressBox()->currentText(), url("/a.html"));
    EXPECT_EQ(window->homePage(), url("/a.html"));
    EXPECT_TRUE(browser(0)->isVisible());
}

// With no home page setting, the only tab keeps its design-time state.
TEST_F(TabsTest, WithoutAHomePageTheFirstTabStaysEmpty) {
    openWindow();
    EXPECT_EQ(tabCount(), 1);
    // The design-time caption has no dots. Only a loaded blank page gets the caption
    // "about:blan...".
    EXPECT_EQ(captions(), QStringList({"about:blank"}));
    EXPECT_TRUE(addressBox()->currentText().isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("- Quillgate"));
    // The design-time caption is not the blank-tab caption: the next address gets a tab of its own.
    window->openInNewTab(url("/b.html"));
    EXPECT_EQ(tabCount(), 2);
}

TEST_F(TabsTest, OpeningAddsASelectedTabCaptionedWithTheAddressUntilItsTitleArrives) {
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    // The 1.5-second delay keeps the title away long enough for the captions to be checked while
    // the address is still shown.
    server.route("/slow.html", [] {
        auto reply = qg::testing::LocalHttpServer::html("<title>Slow</title>");
        reply.delayMs = 1500;
        return reply;
    }());
    window->openInNewTab(url("/slow.html"));
    ASSERT_EQ(tabCount(), 2);
    EXPECT_EQ(tabBar()->currentIndex(), 1);
    // The caption is the full address until the title arrives.
    EXPECT_EQ(tabBar()->tabText(1), url("/slow.html"));
    EXPECT_FALSE(browser(0)->isVisible());
    EXPECT_TRUE(browser(1)->isVisible());
    EXPECT_TRUE(waitFor([&] { return tabBar()->tabText(1) == QStringLiteral("Slow..."); }));
    // The tooltip holds the full title without the dots.
    EXPECT_EQ(tabBar()->tabToolTip(1), QStringLiteral("Slow"));
}

TEST_F(TabsTest, FifteenTabsAndTheSixteenthIsRefusedWithAMessage) {
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    // Starting at 1 adds fourteen tabs, which with the home tab reaches kMaxTabs, 15.
    for (int i = 1; i < TabManager::kMaxTabs; ++i) {
        window->openInNewTab(QString());  // empty tabs: nothing to load
    }
    ASSERT_EQ(tabCount(), 15);
    ASSERT_TRUE(dialogs.messages.isEmpty());
    // A snapshot of the browser list, so that the refused open can be shown to neither add nor
    // swap a browser.
    const QList<BrowserView*> before = window->tabs().browsers();

    window->openInNewTab(url("/b.html"));

    EXPECT_EQ(tabCount(), 15);
    EXPECT_EQ(tabBar()->count(), 15);
    EXPECT_EQ(window->tabs().browsers(), before);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("程序限制最多打开15个窗口"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.messages[0].buttons, platform::MessageButtons::Ok);

    // Addresses that arrive while the message is read (hand-overs of other starts) add no message of
    // their own: they are counted once it is closed.
    dialogs.whileMessageShown = [&](const platform::MessageRequest&) {
        for (int i = 0; i < 3; ++i) {
            window->openInNewTab(url("/c.html"));
        }
    };
    window->openInNewTab(url("/b.html"));
    // Only one more message appears for all four refused opens.
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(tabCount(), 15);
    // The status label reports the three addresses refused while the message was shown.
    EXPECT_TRUE(label("状态标签1")->text().contains(QStringLiteral(" 3 ")))
        << label("状态标签1")->text().toStdString();
    // Cleared so that a later message, such as one during teardown, does not open more tabs.
    dialogs.whileMessageShown = nullptr;
}

TEST_F(TabsTest, ALoneBlankTabIsReusedAndItsOldBrowserGoesAfterwards) {
    setHomePage(QStringLiteral("about:blank"));
    openWindow();
    // "about:blank" has eleven characters: the caption keeps the first ten, "about:blan", and adds
    // "...".
    ASSERT_TRUE(waitFor([&] { return captions() == QStringList({"about:blan..."}); }));
    // QPointer turns null once the old browser is deleted, so its deletion can be watched without
    // keeping a dangling pointer.
    QPointer<BrowserView> old = browser(0);

    window->openInNewTab(url("/b.html"));

    EXPECT_EQ(tabCount(), 1);
    // The lone blank tab is reused with a new browser in its place, and that browser becomes the
    // target.
    EXPECT_NE(browser(0), old.data());
    EXPECT_EQ(window->targetBrowser(), browser(0));
    ASSERT_TRUE(waitForLoad(browser(0), url("/b.html")));
    EXPECT_TRUE(waitFor([&] { return captions() == QStringList({"Page B..."}); }));
    EXPECT_TRUE(waitFor([&] { return old.isNull(); })) << "the replaced browser was never destroyed";
    EXPECT_TRUE(browser(0)->isVisible());
    // The new browser gets the tab browser rectangle for the tab strip's current size.
    EXPECT_EQ(browser(0)->geometry(), browserRectIn(window->tabs().tabStrip()->size()));
}

TEST_F(TabsTest, OneTabWithARealPageGetsASecondTab) {
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    window->openInNewTab(url("/b.html"));
    EXPECT_EQ(tabCount(), 2);
}

TEST_F(TabsTest, ClosingTabZeroOfThreeSelectsTheNewTabZero) {
    openThreeTabs();
    // Selects tab 0 so that closeCurrentTab closes the first of the three.
    tabBar()->setCurrentIndex(0);
    QPointer<BrowserView> closing = browser(0);
    BrowserView* next = browser(1);

    window->closeCurrentTab();

    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(tabBar()->count(), 2);
    EXPECT_EQ(tabBar()->currentIndex(), 0);
    EXPECT_EQ(browser(0), next);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(window->targetBrowser(), next);
    // lastClosedUrl keeps the closed tab's address, which undo and Ctrl+Shift+T reopen.
    EXPECT_EQ(window->lastClosedUrl(), url("/a.html"));
    // The address box and the window title follow the tab that is selected after the close.
    EXPECT_EQ(addressBox()->currentText(), url("/b.html"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page B"));
    EXPECT_TRUE(waitFor([&] { return closing.isNull(); }));
}

TEST_F(TabsTest, AClosedTabsBrowserReportsNothingMoreOnItsWayOut) {
    openThreeTabs();
    QPointer<BrowserView> closing = browser(2);
    // Closes tab 2, the one openThreeTabs left selected. Its browser still exists until later
    // deletion.
    window->closeCurrentTab();
    ASSERT_FALSE(closing.isNull());
    // What its page might still send before the browser is gone.
    emit closing->titleChange(QStringLiteral("Stale"));
    // downloadBegin would normally make this browser the one that receives titles. After the
    // close, neither signal may change captions, the window title or the target.
    emit closing->downloadBegin();
    EXPECT_EQ(captions(), QStringList({"Page A...", "Page B..."}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page B"));
    EXPECT_EQ(window->targetBrowser(), browser(1));
    EXPECT_TRUE(waitFor([&] { return closing.isNull(); }));
}

// Closing the middle tab selects the one before it, not the one after.
TEST_F(TabsTest, ClosingAMiddleTabSelectsTheOneBefore) {
    openThreeTabs();
    tabBar()->setCurrentIndex(1);
    window->closeCurrentTab();
    EXPECT_EQ(tabBar()->currentIndex(), 0);
    EXPECT_EQ(captions(), QStringList({"Page A...", "Page C..."}));
    EXPECT_TRUE(browser(0)->isVisible());
    EXPECT_FALSE(browser(1)->isVisible());
}

TEST_F(TabsTest, ATabClosesWithItsCloseButtonOrAMiddleClickAndCtrlShiftTReopensIt) {
    openThreeTabs();
    BrowserView* looked = browser(2);
    // openThreeTabs leaves the last opened tab selected.
    ASSERT_EQ(tabBar()->currentIndex(), 2);

    // The close button of a tab in the background: the page looked at stays.
    QWidget* closeButton = tabBar()->tabButton(0, QTabBar::RightSide);
    // Tabs carry a close button on their right side.
    ASSERT_NE(closeButton, nullptr);
    // Closing a background tab leaves the selection on the same browser, although its index drops
    // from 2 to 1.
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(captions(), QStringList({"Page B...", "Page C..."}));
    EXPECT_EQ(window->tabs().selectedBrowser(), looked);
    EXPECT_TRUE(looked->isVisible());
    EXPECT_EQ(window->lastClosedUrl(), url("/a.html"));

    // A middle click on a tab.
    QTest::mouseClick(tabBar(), Qt::MiddleButton, Qt::NoModifier, tabBar()->tabRect(0).center());
    EXPECT_EQ(captions(), QStringList({"Page C..."}));
    EXPECT_EQ(window->tabs().selectedBrowser(), looked);
    EXPECT_EQ(window->lastClosedUrl(), url("/b.html"));

    // Ctrl+Shift+T brings the last one back.
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    // The reopened address gets a tab of its own at the end.
    ASSERT_EQ(tabCount(), 2);
    EXPECT_TRUE(waitForLoad(browser(1), url("/b.html")));
}

TEST_F(TabsTest, QuittingWithSeveralTabsAsksOnceUntilToldNotTo) {
    openThreeTabs();
    // Cancel makes close() return false and keeps every tab.
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Cancel);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The question counts the open tabs, here 3.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("关闭 3 个网页？"));
    EXPECT_EQ(dialogs.messages[0].checkBoxText, QStringLiteral("不再询问"));
    EXPECT_EQ(dialogs.messages[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tabCount(), 3);

    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Ok);
    // Ticking the checkbox with OK stores the choice in the temporary home's settings.
    dialogs.checkBoxAnswers.enqueue(true);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.messages.size(), 2);
    // Destroys the window while the home and its settings remain for the next window.
    features.reset();
    window.reset();

    // Not again, in a later run either.
    openWindow();
    window->openInNewTab(url("/b.html"));
    ASSERT_EQ(tabCount(), 2);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(TabsTest, TheOnlyTabStaysShowsAboutBlankAndItsAddressGoesToTheHistory) {
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    BrowserView* only = browser(0);

    // Closing the only tab keeps its browser and shows a blank page instead.
    window->closeCurrentTab();

    EXPECT_EQ(tabCount(), 1);
    EXPECT_EQ(browser(0), only);
    EXPECT_EQ(window->lastClosedUrl(), url("/a.html"));
    // The closed address also goes into the history list behind the undo arrow.
    ASSERT_EQ(historyList()->count(), 1);
    EXPECT_EQ(historyList()->item(0)->text(), url("/a.html"));
    EXPECT_TRUE(waitFor([&] { return only->url() == QUrl(QStringLiteral("about:blank")); }));
    EXPECT_TRUE(waitFor([&] { return captions() == QStringList({"about:blan..."}); }));
    // Now a lone blank tab: the next address reuses it.
    window->openInNewTab(url("/b.html"));
    EXPECT_EQ(tabCount(), 1);
}

// Here the tab under the mouse is also the selected one, so the double click shows which tab
// closes.
TEST_F(TabsTest, DoubleClickOnTheTabStripClosesTheSelectedTab) {
    openThreeTabs();
    tabBar()->setCurrentIndex(2);
    const QPoint onTab = tabBar()->tabRect(2).center();
    QTest::mouseDClick(tabBar(), Qt::LeftButton, Qt::NoModifier, onTab);
    EXPECT_EQ(captions(), QStringList({"Page A...", "Page B..."}));
    EXPECT_EQ(window->lastClosedUrl(), url("/c.html"));
}

TEST_F(TabsTest, TheTabMenuClosesTheSelectedTabNotTheOneUnderTheMouse) {
    openThreeTabs();
    tabBar()->setCurrentIndex(1);
    // A right-button release over tab 0 while tab 1 is selected opens the tab menu.
    QTest::mouseRelease(tabBar(), Qt::RightButton, Qt::NoModifier, tabBar()->tabRect(0).center());
    QMenu* menu = window->tabs().tabMenu();
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->title(), QStringLiteral("标签菜单"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("关闭标签"));
    // Its only action closes the selected tab 1, not tab 0 under the mouse.
    menu->actions()[0]->trigger();
    // Closed by hand, because triggering the action directly leaves the popup open.
    menu->close();
    EXPECT_EQ(captions(), QStringList({"Page A...", "Page C..."}));
    EXPECT_EQ(window->lastClosedUrl(), url("/b.html"));
}

TEST_F(TabsTest, UndoReopensTheLastClosedAddressInANewTab) {
    openThreeTabs();
    tabBar()->setCurrentIndex(1);
    window->closeCurrentTab();
    ASSERT_EQ(tabCount(), 2);
    QToolButton* undo = toolbarButton("撤销");
    ASSERT_NE(undo, nullptr);
    // A click on the button itself, away from its arrow.
    QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, QPoint(6, undo->height() / 2));
    ASSERT_EQ(tabCount(), 3);
    // The reopened tab is added at the end and selected.
    EXPECT_EQ(tabBar()->currentIndex(), 2);
    EXPECT_TRUE(waitForLoad(browser(2), url("/b.html")));
}

TEST_F(TabsTest, TheUndoArrowDropsTheHistoryListWhoseItemsReopenOnDoubleClick) {
    openThreeTabs();
    // The history list gains entries in closing order: c first, then b.
    window->closeCurrentTab();  // c
    window->closeCurrentTab();  // b
    auto* undo = qobject_cast<DropDownToolButton*>(toolbarButton("撤销"));
    ASSERT_NE(undo, nullptr);
    QListWidget* list = historyList();
    EXPECT_FALSE(list->isVisible());
    // A click on the arrow shows the list without reopening anything.
    QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, undo->arrowRect().center());
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(tabCount(), 1);  // the arrow does not undo
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), url("/c.html"));
    EXPECT_EQ(list->item(1)->text(), url("/b.html"));
    // Below the button, over the pages.
    EXPECT_GE(list->y(), undo->mapTo(window->centralWidget(), QPoint(0, undo->height())).y());

    // What a double click sends: a click, then the double click itself.
    const QPoint onItem = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, onItem);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, onItem);
    // The double click hides the list and reopens item 0, /c.html, in a new tab.
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(tabCount(), 2);
    EXPECT_TRUE(waitForLoad(browser(1), url("/c.html")));

    // The arrow toggles the list: one click shows it, the next hides it.
    QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, undo->arrowRect().center());
    EXPECT_TRUE(list->isVisible());
    QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, undo->arrowRect().center());
    EXPECT_FALSE(list->isVisible());
}

TEST_F(TabsTest, TabChangesShowOneBrowserAndPutItsAddressAndTitleUp) {
    openThreeTabs();
    // The order 0, 2, 1 moves the selection both forward and back.
    for (int index : {0, 2, 1}) {
        tabBar()->setCurrentIndex(index);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(browser(i)->isVisible(), i == index) << "tab " << index << " browser " << i;
        }
        EXPECT_EQ(addressBox()->currentText(), browser(index)->url().toString());
        EXPECT_EQ(window->windowTitle(), browser(index)->title());
        EXPECT_EQ(window->targetBrowser(), browser(index));
        // The target indicator's text stays the same in the single view whichever tab is selected.
        EXPECT_EQ(label("透明标签3")->text(), QStringLiteral("控制左窗口"));
    }
}

TEST_F(TabsTest, ToolbarButtonsActOnTheTargetBrowser) {
    setHomePage(url("/a.html"));
    openWindow();
    BrowserView* page = browser(0);
    ASSERT_TRUE(waitForLoad(page, url("/a.html")));
    // Navigating inside the same browser builds the history that back and forward use.
    page->navigate(url("/b.html"));
    ASSERT_TRUE(waitForLoad(page, url("/b.html")));
    ASSERT_EQ(window->targetBrowser(), page);

    toolbarButton("后退")->click();
    EXPECT_TRUE(waitForLoad(page, url("/a.html")));
    toolbarButton("前进")->click();
    EXPECT_TRUE(waitForLoad(page, url("/b.html")));
    // Clears the log so that the reload's request is the first one recorded.
    server.clearRequests();
    toolbarButton("刷新")->click();
    EXPECT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().value(0).path(), QByteArray("/b.html"));
    toolbarButton("主页")->click();
    EXPECT_TRUE(waitForLoad(page, url("/a.html")));
    toolbarButton("新建空白页")->click();
    EXPECT_EQ(tabCount(), 2);
    // A new blank tab first shows the design-time caption without dots, then "about:blan..." once
    // the blank page has loaded.
    EXPECT_EQ(tabBar()->tabText(1), QStringLiteral("about:blank"));
    EXPECT_TRUE(waitFor([&] { return tabBar()->tabText(1) == QStringLiteral("about:blan..."); }));
}

TEST_F(TabsTest, TheFavoritesButtonAndTheCrossShowAndHideThePane) {
    openWindow();
    // The template browser's rectangle is the page area while the pane is hidden.
    const QRect pageRect = window->tabs().templateBrowser()->geometry();
    QWidget* pane = window->favoritesFrame();
    QToolButton* button = toolbarButton("收藏夹");
    ASSERT_TRUE(button->isCheckable());
    EXPECT_FALSE(pane->isVisible());
    // The pane is 256 wide at (0, 24), and its height is 75 less than the central widget's.
    EXPECT_EQ(pane->height(), window->centralWidget()->height() - 75);
    EXPECT_EQ(pane->geometry().topLeft(), QPoint(0, 24));
    EXPECT_EQ(pane->width(), 256);

    button->click();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(button->isChecked());
    // The page narrows to the right of the pane instead of lying under it.
    EXPECT_EQ(browser(0)->geometry(), pageRect.adjusted(256, 0, 0, 0));
    auto* cross = pane->findChild<QToolButton*>(QStringLiteral("关闭按钮"));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->text(), QStringLiteral("×"));
    cross->click();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(browser(0)->geometry(), pageRect);
    // The button toggles the pane as the cross does.
    button->click();
    EXPECT_TRUE(pane->isVisible());
    button->click();
    EXPECT_FALSE(pane->isVisible());
}

// ---- Layout ---------------------------------------------------------------------------------------------

class LayoutTest : public TabsTest {
protected:
    QWidget* control(const char* name) const { return window->findChild<QWidget*>(QString::fromUtf8(name)); }

    // Compares each control with computeSingleLayout for the current client size. Every tab
    // browser, shown or hidden, must have the same rectangle.
    void expectSingleLayout() {
        const SingleLayout layout = computeSingleLayout(window->centralWidget()->size());
        EXPECT_EQ(control("图片框1")->x(), layout.bannerLeft);
        EXPECT_EQ(control("外形框2")->y(), layout.statusBarTop);
        EXPECT_EQ(control("外形框2")->width(), layout.statusBarWidth);
        EXPECT_EQ(control("工具条1")->pos(), layout.accountToolbarPos);
        EXPECT_EQ(control("透明标签3")->x(), layout.targetIndicatorLeft);
        EXPECT_EQ(control("标签选择夹")->geometry(), layout.tabStrip);
        EXPECT_EQ(control("源浏览框")->geometry(), layout.templateBrowser);
        for (BrowserView* entry : window->tabs().browsers()) {
            EXPECT_EQ(entry->geometry(), layout.tabBrowser);
        }
    }

    // The same check for the split view, with the splitter position passed to the layout
    // computation.
    void expectSplitLayout(int splitter) {
        const SplitLayout layout = computeSplitLayout(window->centralWidget()->size(), splitter);
        EXPECT_EQ(control("标签选择夹")->geometry(), layout.tabStrip);
        EXPECT_EQ(control("源浏览框")->geometry(), layout.templateBrowser);
        EXPECT_EQ(window->rightBrowser()->geometry(), layout.rightBrowser);
        for (BrowserView* entry : window->tabs().browsers()) {
            EXPECT_EQ(entry->geometry(), layout.tabBrowser);
        }
    }

    // Grows the window by the frame's extra size so the central widget gets exactly the asked
    // size. The resize is waited for because it is applied through the event loop.
    void resizeClientTo(QSize client) {
        const QSize extra = window->size() - window->centralWidget()->size();
        window->resize(client + extra);
        ASSERT_TRUE(waitFor([&] { return window->centralWidget()->size() == client; }));
    }
};

TEST_F(LayoutTest, TheSingleViewFollowsTheWindowSize) {
    openThreeTabs();
    expectSingleLayout();
    resizeClientTo(QSize(900, 640));
    expectSingleLayout();
    // Fixed rectangles for a 900 by 640 client pin the computed layout to concrete numbers, so a
    // change in computeSingleLayout does not pass unnoticed.
    EXPECT_EQ(control("标签选择夹")->geometry(), QRect(0, 40, 900, 583));
    EXPECT_EQ(browser(0)->geometry(), QRect(0, 24, 900, 558));
}

TEST_F(LayoutTest, PostingModeTogglesTheSplitViewWithTheRightPaneAndItsButton) {
    openThreeTabs();
    const MainMenu& menu = window->menu();
    EXPECT_FALSE(menu.postingMode->isChecked());
    EXPECT_FALSE(window->rightBrowser()->isVisible());
    auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
    EXPECT_FALSE(button->isVisible());

    menu.postingMode->trigger();
    EXPECT_TRUE(menu.postingMode->isChecked());
    EXPECT_TRUE(window->isSplitView());
    EXPECT_TRUE(window->rightBrowser()->isVisible());
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("右窗口打开"));
    EXPECT_TRUE(control("浏览器分隔条")->isVisible());
    // The split view starts with the splitter at its design position.
    expectSplitLayout(kDesignSplitterLeft);

    menu.postingMode->trigger();
    EXPECT_FALSE(menu.postingMode->isChecked());
    EXPECT_FALSE(window->rightBrowser()->isVisible());
    EXPECT_FALSE(button->isVisible());
    expectSingleLayout();
}

TEST_F(LayoutTest, SplitViewRectanglesAfterAResizeAndASplitterDrag) {
    openThreeTabs();
    // The same toggle that the posting mode menu item uses.
    window->togglePostingView();
    const QRect statusBefore = control("外形框2")->geometry();
    const QPoint bannerBefore = control("图片框1")->pos();

    resizeClientTo(QSize(1100, 760));
    expectSplitLayout(kDesignSplitterLeft);
    // The split layout leaves the status bar row and the banner where the last single layout put them.
    EXPECT_EQ(control("外形框2")->geometry(), statusBefore);
    EXPECT_EQ(control("图片框1")->pos(), bannerBefore);

    // The mouse moves on the screen; the bar follows it, so each position is taken relative to where the
    // bar is at that moment.
    auto* splitter = window->findChild<SplitterBar*>(QStringLiteral("浏览器分隔条"));
    const QPoint grip = splitter->mapToGlobal(QPoint(2, 100));
    // Pressed at the grip, then moved left 110 and then 210 in all, and released at the last
    // point.
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, splitter->mapFromGlobal(grip));
    QTest::mouseMove(splitter, splitter->mapFromGlobal(grip + QPoint(-110, 0)));
    QTest::mouseMove(splitter, splitter->mapFromGlobal(grip + QPoint(-210, 0)));
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier,
                        splitter->mapFromGlobal(grip + QPoint(-210, 0)));

    // The bar followed the whole 210-pixel drag.
    EXPECT_EQ(splitter->x(), kDesignSplitterLeft - 210);
    // With the splitter at 300 the tab browser is 300 wide, and the right browser starts 5 pixels
    // further on, at x = 305.
    expectSplitLayout(300);
    EXPECT_EQ(browser(0)->width(), 300);
    EXPECT_EQ(window->rightBrowser()->x(), 305);
    EXPECT_EQ(window->rightBrowser()->y(), 64);
}

TEST_F(LayoutTest, TheRightWindowButtonOpensTheAddressBoxTextInTheRightPane) {
    openThreeTabs();
    window->togglePostingView();
    // setEditText puts the address in the box without navigating.
    addressBox()->setEditText(url("/b.html"));
    window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    EXPECT_TRUE(waitForLoad(window->rightBrowser(), url("/b.html")));
    // The address opens in the right pane, so no tab is added.
    EXPECT_EQ(tabCount(), 3);
}

}  // namespace
}  // namespace qg::shell::testing
