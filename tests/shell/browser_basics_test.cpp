// The browser basics end to end on the real window: the address box never completes inline, a closed
// loading tab leaves its address, the pop-up blocker, the browser's keys and find in page.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "page_commands/find_bar.h"
#include "page_commands/find_in_page.h"
#include "platform/app_paths.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"
#include "x11_keyboard.h"

namespace qg::shell::testing {
namespace {

using qg::testing::xdotool;

// Keys and clicks go through xdotool on the display, not through Qt's synthetic events, so they
// reach whatever really holds the focus, as a user's would.
class BrowserBasicsTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/a.html", QStringLiteral("Page A"), "<p>apple, apple and apple</p>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
        servePage("/long.html", QStringLiteral("Long"), "<p>long</p>");
        servePage("/", QStringLiteral("Root"), "<p>root</p>");
        // A reply with hang set keeps the request open, so a tab aimed at "/never" stays loading
        // until it is stopped or closed.
        qg::testing::HttpReply never;
        never.hang = true;
        server.route("/never", never);
    }

    // Keys typed on the display into whatever holds the focus.
    static bool type(const QString& text) {
        // xdotool's --delay 20 puts 20 milliseconds between keystrokes. The result is whatever the
        // xdotool() helper reports.
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    static bool key(const QString& keys) { return xdotool({QStringLiteral("key"), keys}); }
    // A real click at a point of a widget.
    static bool click(QWidget* widget, const QPoint& at) {
        // xdotool moves the pointer in screen coordinates, so the widget-relative point is mapped
        // to global first.
        const QPoint global = widget->mapToGlobal(at);
        return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }
    // The status label is found by its object name, as the window names it.
    QLabel* statusLabel() const { return label("状态标签1"); }
};

// ---- Address box and closed tabs ----

TEST_F(BrowserBasicsTest, TypedAddressOpensAsTypedThoughTheListHoldsALongerOne) {
    openAt("/a.html");
    addressBox()->setFocus();
    addressBox()->lineEdit()->selectAll();
    // Typing and entering /long.html puts that longer address in the box's list before the prefix
    // test below.
    ASSERT_TRUE(type(url("/long.html")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    ASSERT_TRUE(waitForLoad(browser(1), url("/long.html")));

    // The prefix of a listed address, typed key by key on the display.
    const QString typed = server.baseUrl() + QStringLiteral("/");
    addressBox()->setFocus();
    addressBox()->lineEdit()->selectAll();
    ASSERT_TRUE(type(typed));
    ASSERT_TRUE(waitFor([&] { return addressBox()->currentText() == typed; }));
    // No selected text means nothing was appended inline after the typed prefix, even though the
    // list holds a longer address that starts with it.
    EXPECT_EQ(addressBox()->lineEdit()->selectedText(), QString());
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 3; }));
    // The new tab must load the prefix itself, the root page served at "/", and not the listed
    // /long.html.
    EXPECT_TRUE(waitForLoad(browser(2), typed));

    // 右窗口打开 reads the same text.
    window->togglePostingView();
    addressBox()->setFocus();
    addressBox()->lineEdit()->selectAll();
    ASSERT_TRUE(type(typed));
    ASSERT_TRUE(waitFor([&] { return addressBox()->currentText() == typed; }));
    // The button is found by object name. The right browser must load the same typed text, not a
    // completion of it.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    EXPECT_TRUE(waitForLoad(window->rightBrowser(), typed));
}

TEST_F(BrowserBasicsTest, ATabClosedWhileLoadingLeavesTheAddressItWasLoading) {
    openAt("/a.html");
    window->openInNewTab(url("/never"));
    // Two requests are page A and /never. The next line waits until /never is the latest, so the
    // tab is surely loading it when closed.
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(waitFor([&] { return server.requests().constLast().path() == "/never"; }));
    window->closeCurrentTab();
    // The tab never finished loading, yet the closed address is the one it was loading, not an
    // empty or blank one.
    EXPECT_EQ(window->lastClosedUrl(), url("/never"));
    ASSERT_GT(historyList()->count(), 0);
    EXPECT_EQ(historyList()->item(historyList()->count() - 1)->text(), url("/never"));
    // Undo reopens the closed tab as the second tab.
    window->toolbar().undo->trigger();
    ASSERT_EQ(tabCount(), 2);
    // Still loading: the tab's own address is the one it was opened with.
    EXPECT_TRUE(waitFor([&] { return browser(1)->addressInUse() == url("/never"); }));
}

TEST_F(BrowserBasicsTest, TypingInTheAddressBoxIsNeverReplacedByPagesChangingTheirTitles) {
    // The script sets the title every 100 ms, so titles keep changing for the whole test.
    servePage("/ticker.html", QStringLiteral("tick"), "<p>ticks</p>",
              "<script>let n = 0; setInterval(() => { document.title = 'tick ' + (++n); }, 100);</script>");
    openAt("/ticker.html");
    window->openInNewTab(url("/ticker.html"));
    ASSERT_TRUE(waitForLoad(browser(1), url("/ticker.html")));
    // Tab 0 is selected again so that opening /a.html adds the third tab and selects it.
    tabBar()->setCurrentIndex(0);
    window->openInNewTab(url("/a.html"));
    ASSERT_TRUE(waitForLoad(browser(2), url("/a.html")));
    ASSERT_TRUE(waitFor([&] { return addressBox()->currentText() == url("/a.html"); }));

    addressBox()->setFocus();
    addressBox()->lineEdit()->selectAll();
    ASSERT_TRUE(type(QStringLiteral("typed")));
    ASSERT_TRUE(waitFor([&] { return addressBox()->currentText() == QStringLiteral("typed"); }));
    // Both other tabs change their titles several times meanwhile.
    for (int change = 0; change < 3; ++change) {
        const QString seen = window->tabs().tabCaption(1);
        // Each pass records the caption and waits for it to differ, so three changes of tab 1's
        // title happen while "typed" sits in the box.
        ASSERT_TRUE(waitFor([&] { return window->tabs().tabCaption(1) != seen; }));
    }
    EXPECT_EQ(addressBox()->currentText(), QStringLiteral("typed"));
    // The window title follows only the selected tab, page A, whatever the other tabs do.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page A"));

    // Even the selected tab's own title changes leave the typing alone.
    tabBar()->setCurrentIndex(0);
    // Selecting tab 0 puts its address into the box, replacing the typing made on the other tab.
    EXPECT_EQ(addressBox()->currentText(), url("/ticker.html"));
    addressBox()->setFocus();
    addressBox()->lineEdit()->selectAll();
    // The page's next title change keeps the selection, so that typing replaces the address.
    const QString titleBefore = window->windowTitle();
    // One title change of the selected tab must happen after selectAll. The check below proves the
    // box was not rewritten in a way that dropped the selection.
    ASSERT_TRUE(waitFor([&] { return window->windowTitle() != titleBefore; }));
    EXPECT_EQ(addressBox()->lineEdit()->selectedText(), url("/ticker.html"));
    ASSERT_TRUE(type(QStringLiteral("more")));
    ASSERT_TRUE(waitFor([&] { return addressBox()->currentText() == QStringLiteral("more"); }));
    for (int change = 0; change < 3; ++change) {
        const QString seen = window->windowTitle();
        ASSERT_TRUE(waitFor([&] { return window->windowTitle() != seen; }));
    }
    EXPECT_EQ(addressBox()->currentText(), QStringLiteral("more"));
    // The window title still follows the ticker page's titles while the box keeps "more".
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("tick")));
}

TEST_F(BrowserBasicsTest, CtrlTGivesAnEmptyFocusedAddressBoxWhoseAddressOpensInThatTab) {
    openAt("/a.html");
    ASSERT_TRUE(key(QStringLiteral("ctrl+t")));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    // The caption is the address cut to ten characters with "..." added.
    ASSERT_TRUE(waitFor([&] { return window->tabs().tabCaption(1) == QStringLiteral("about:blan..."); }));
    // A short pause lets any late update that would refill the box run before the box is checked
    // to be empty.
    spin(200);
    EXPECT_EQ(addressBox()->currentText(), QString());
    EXPECT_TRUE(addressBox()->lineEdit()->hasFocus());

    ASSERT_TRUE(type(url("/b.html")));
    ASSERT_TRUE(waitFor([&] { return addressBox()->currentText() == url("/b.html"); }));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    // The entered address loads in the new tab itself. The tab count and current index below show
    // that no further tab was opened.
    EXPECT_TRUE(waitForLoad(browser(1), url("/b.html")));
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(tabBar()->currentIndex(), 1);
    EXPECT_TRUE(waitFor([&] { return addressBox()->currentText() == url("/b.html"); }));
}

// ---- Pop-ups and the status bar ----

TEST_F(BrowserBasicsTest, PopUpsOfThePageItselfAreBlockedAndCountedAClickStillOpensOne) {
    // The button covers the top-left 300x200 pixels, so a click at (100,100) hits it. On load the
    // script opens as many pop-ups as the number after "?".
    servePage("/popups.html", QStringLiteral("Pop-ups"),
              "<button id=b style='position:fixed;left:0;top:0;width:300px;height:200px'"
              " onclick=\"window.open('/b.html')\">open</button>",
              "<script>addEventListener('load', () => { const n = Number(location.search.slice(1));"
              " for (let i = 0; i < n; ++i) window.open('/long.html?' + i); });</script>");
    openAt("/a.html");
    // The blocker is on from the start, so nothing needs turning on.
    ASSERT_TRUE(window->menu().blockPopups->isChecked());
    browser(0)->navigate(url("/popups.html?20"));
    // The spaces around 20 keep a number such as 120 or 200 from matching.
    ASSERT_TRUE(waitFor([&] { return statusLabel()->text().contains(QStringLiteral(" 20 ")); }))
        << statusLabel()->text().toStdString();
    EXPECT_EQ(tabCount(), 1);
    // Blocking is reported only in the status label, with no dialog.
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A real click by xdotool, not a script call, is what lets the button's window.open through as
    // a new tab.
    ASSERT_TRUE(click(browser(0), QPoint(100, 100)));
    ASSERT_TRUE(waitFor([&] { return tabCount() == 2; }));
    EXPECT_TRUE(waitForLoad(browser(1), url("/b.html")));

    // Unchecked, the page's own pop-ups open as tabs.
    window->menu().blockPopups->trigger();
    browser(1)->navigate(url("/popups.html?2"));
    EXPECT_TRUE(waitFor([&] { return tabCount() == 4; }));
}

TEST_F(BrowserBasicsTest, ABlockedPopUpTellsThePageItDidNotOpen) {
    openAt("/a.html");
    ASSERT_TRUE(window->menu().blockPopups->isChecked());
    QVariant answer;
    // runJavaScript answers through a callback later, so answer stays invalid until the callback
    // has run.
    browser(0)->page()->runJavaScript(QStringLiteral("window.open('/b.html') === null"),
                                      QWebEngineScript::MainWorld,
                                      [&answer](const QVariant& result) { answer = result; });
    ASSERT_TRUE(waitFor([&] { return answer.isValid(); }));
    EXPECT_EQ(answer, QVariant(true));
    EXPECT_TRUE(waitFor([&] { return statusLabel()->text().contains(QStringLiteral(" 1 ")); }));
    // The pause gives a wrongly opened tab time to appear before the count is checked.
    spin(300);
    EXPECT_EQ(tabCount(), 1);
}

TEST_F(BrowserBasicsTest, TheStatusBarItemShowsAndHidesTheStatusBar) {
    openAt("/a.html");
    // The status bar widget is found by object name. Each trigger of the menu item flips its
    // visibility.
    QWidget* bar = window->findChild<QWidget*>(QStringLiteral("外形框2"));
    ASSERT_TRUE(bar->isVisible());
    window->menu().statusBar->trigger();
    EXPECT_FALSE(bar->isVisible());
    window->menu().statusBar->trigger();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(BrowserBasicsTest, TheWindowTitleIsTheDesignsWhileAPageHasNoTitleYet) {
    openAt("/a.html");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page A"));
    window->openInNewTab(url("/never"));
    ASSERT_EQ(tabCount(), 2);
    // The /never tab has no title yet, so the window shows this fixed text. Switching tabs then
    // shows each tab's own title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("- Quillgate"));
    tabBar()->setCurrentIndex(0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Page A"));
    tabBar()->setCurrentIndex(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("- Quillgate"));
}

// ---- Keys ----

TEST_F(BrowserBasicsTest, EachKeyDoesItsCommand) {
    openAt("/a.html");
    // Tab 0 gets a back entry (a) and a current page (b), and tab 1 exists, so the history and
    // tab-switching keys below have something to act on.
    browser(0)->navigate(url("/b.html"));
    ASSERT_TRUE(waitForLoad(browser(0), url("/b.html")));
    window->openInNewTab(url("/a.html"));
    ASSERT_TRUE(waitForLoad(browser(1), url("/a.html")));
    tabBar()->setCurrentIndex(0);
    // Counts requests for one path, so a reload is seen as exactly one new request after
    // clearRequests.
    auto requestsFor = [&](const QByteArray& path) {
        int n = 0;
        for (const auto& request : server.requests()) {
            n += request.path() == path ? 1 : 0;
        }
        return n;
    };

    // Rows run in order, each starting from the state the previous row left. From tab 0,
    // ctrl+Prior wraps to tab 1 and ctrl+Next wraps back to 0. Zoom goes 1.0, 1.1, 1.0, 0.9, then
    // back to 1.0 with ctrl+0. Escape's before step starts loading /never so there is a load to
    // stop. ctrl+t makes a third tab.
    const struct {
        const char* keys;
        std::function<void()> before;
        std::function<bool()> done;
    } table[] = {
        {"ctrl+Tab", {}, [&] { return tabBar()->currentIndex() == 1; }},
        {"ctrl+shift+Tab", {}, [&] { return tabBar()->currentIndex() == 0; }},
        {"ctrl+Prior", {}, [&] { return tabBar()->currentIndex() == 1; }},  // round the start
        {"ctrl+Next", {}, [&] { return tabBar()->currentIndex() == 0; }},   // round the end
        {"alt+Left", {}, [&] { return browser(0)->url().toString() == url("/a.html"); }},
        {"alt+Right", {}, [&] { return browser(0)->url().toString() == url("/b.html"); }},
        {"F5", [&] { server.clearRequests(); }, [&] { return requestsFor("/b.html") == 1; }},
        {"ctrl+r", [&] { server.clearRequests(); }, [&] { return requestsFor("/b.html") == 1; }},
        {"ctrl+plus", {}, [&] { return qFuzzyCompare(browser(0)->zoomFactor(), 1.1); }},
        {"ctrl+minus", {}, [&] { return qFuzzyCompare(browser(0)->zoomFactor(), 1.0); }},
        {"ctrl+minus", {}, [&] { return qFuzzyCompare(browser(0)->zoomFactor(), 0.9); }},
        {"ctrl+0", {}, [&] { return qFuzzyCompare(browser(0)->zoomFactor(), 1.0); }},
        {"ctrl+l",
         {},
         [&] { return addressBox()->lineEdit()->hasFocus() && addressBox()->lineEdit()->hasSelectedText(); }},
        {"F6", {}, [&] { return addressBox()->lineEdit()->hasFocus(); }},
        {"Escape", [&] { browser(0)->navigate(url("/never")); },
         [&] { return !browser(0)->page()->isLoading(); }},
        {"ctrl+t", {}, [&] { return tabCount() == 3 && tabBar()->currentIndex() == 2; }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.keys);
        if (row.before) {
            row.before();
        }
        if (QString::fromUtf8(row.keys) == QStringLiteral("Escape")) {
            // Without this wait Escape could arrive before loading begins, and "not loading" would
            // hold with nothing stopped.
            ASSERT_TRUE(waitFor([&] { return browser(0)->page()->isLoading(); }));
        }
        // Focus returns to the selected browser before each key, since ctrl+l and F6 leave it in
        // the address box and later keys must reach the browser.
        if (BrowserView* selected = window->tabs().selectedBrowser()) {
            selected->setFocus();
        }
        ASSERT_TRUE(key(QString::fromUtf8(row.keys)));
        EXPECT_TRUE(waitFor(row.done));
    }
}

TEST_F(BrowserBasicsTest, NoKeyOfTheBrowserIsAGlobalHotKeyOrAMenuKey) {
    openAt("/a.html");
    // These four keys count as taken, along with every action's shortcut.
    QList<QKeySequence> taken = {QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F9),
                                 QKeySequence(Qt::Key_F10), QKeySequence(Qt::ALT | Qt::Key_F)};
    for (const QAction* action : window->findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) {
            taken.append(action->shortcut());
        }
    }
    const QList<QShortcut*> keys = window->findChildren<QShortcut*>();
    // A floor on the count makes the test fail if the shortcuts are not found at all, instead of
    // passing on an empty list.
    EXPECT_GE(keys.size(), 16);
    QList<QKeySequence> seen;
    for (const QShortcut* key : keys) {
        SCOPED_TRACE(key->key().toString().toStdString());
        EXPECT_FALSE(taken.contains(key->key()));
        EXPECT_FALSE(seen.contains(key->key()));  // two for one key would both be dead
        seen.append(key->key());
    }
}

TEST_F(BrowserBasicsTest, TheFindBarCountsMatchesStepsThroughThemAndClosesWithEscape) {
    openAt("/a.html");
    page_commands::FindInPage& find = features->findInPage();
    // The find bar is created only on first use, so it is null before ctrl+f.
    EXPECT_EQ(find.bar(), nullptr);
    browser(0)->setFocus();
    ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitFor([&] { return find.bar() != nullptr && find.bar()->field()->hasFocus(); }));
    page_commands::FindBar* bar = find.bar();
    ASSERT_TRUE(type(QStringLiteral("apple")));
    // Page A holds "apple" three times, and the first match is current at first.
    EXPECT_TRUE(waitFor([&] { return bar->countLabel()->text() == QStringLiteral("1/3"); }))
        << bar->countLabel()->text().toStdString();
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitFor([&] { return bar->countLabel()->text() == QStringLiteral("2/3"); }));
    ASSERT_TRUE(key(QStringLiteral("shift+Return")));
    EXPECT_TRUE(waitFor([&] { return bar->countLabel()->text() == QStringLiteral("1/3"); }));
    // BackSpace and "x" turn the text into "applx", which the page does not contain.
    ASSERT_TRUE(key(QStringLiteral("BackSpace")));
    ASSERT_TRUE(type(QStringLiteral("x")));
    EXPECT_TRUE(waitFor([&] { return bar->countLabel()->text() == QStringLiteral("无匹配"); }));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !bar->isVisible(); }));
    // Esc closed the bar and did not stop anything: the page is still there.
    EXPECT_EQ(browser(0)->url().toString(), url("/a.html"));
}

}  // namespace
}  // namespace qg::shell::testing
