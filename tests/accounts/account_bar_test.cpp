// The account toolbar in the real main window against a login site on a local server: saving, switching,
// logging out and deleting users as a user does it, with the session cookie HttpOnly as on real sites.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QWebEngineScript>
#include <memory>
#include <optional>

#include "accounts/account_bar.h"
#include "accounts/account_list.h"
#include "accounts/site_accounts_feature.h"
#include "accounts/user_name_prompt.h"
#include "keyed/keyed_file.h"
#include "login_site.h"
#include "platform/app_paths.h"
#include "platform/settings.h"
#include "session/session_file.h"
#include "shell/drop_down_tool_button.h"
#include "shell/identity_profiles.h"
#include "shell/tab_manager.h"
#include "shell/window_layout.h"
#include "shell_window_fixture.h"
#include "x11_windows.h"

#include <QtTest/QTest>

namespace qg::shell::testing {
namespace {

using keyed::KeyedFile;

// Each test opens the real main window with its home page set to the login site's root and waits
// until tab 0 has loaded it.
class AccountBarTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // The program folders must exist before the window opens; the cookie file read by
        // savedUsers lives under them.
        ASSERT_TRUE(platform::ensureProgramFolders());
        // The site must be serving on the fixture's server before the first page is loaded from
        // it.
        site = std::make_unique<qg::testing::LoginSite>(server);
        setHomePage(url("/"));
        openWindow();
        ASSERT_TRUE(waitForLoad(browser(0), url("/")));
    }

    accounts::SiteAccountsFeature& feature() const { return features->siteAccounts(); }
    accounts::AccountList* list() const { return feature().list(); }
    // The saved logins of the local site are kept in one keyed file named after its host,
    // 127.0.0.1.
    QString cookieFile() const { return platform::programPath(QStringLiteral("Data/Cook/127.0.0.1.cok")); }
    QStringList savedUsers() const {
        // The user names saved for the site: the keys stored under the name COK, opened with the
        // default cookie-set password.
        return KeyedFile::listKeys(cookieFile(), platform::defaultCookieSetPassword(), QStringLiteral("COK"));
    }
    QString savedLogin(const QString& user) const {
        return KeyedFile::readValue(cookieFile(), platform::defaultCookieSetPassword(), QStringLiteral("COK"),
                                    user, QStringLiteral("<none>"));
    }

    // A click of the real mouse at a point of widget, through the X server.
    static void clickAt(QWidget* widget, QPoint point, int clicks = 1) {
        // xdotool works in screen coordinates, so the widget's point is mapped to the screen
        // first.
        const QPoint global = widget->mapToGlobal(point);
        // With clicks = 2 this runs: mousemove x y click --repeat 2 --delay 60 1, two left clicks
        // 60 ms apart, which the window system delivers as a real double click.
        const QStringList arguments = {
            QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
            QStringLiteral("click"),     QStringLiteral("--repeat"),  QString::number(clicks),
            QStringLiteral("--delay"),   QStringLiteral("60"),        QStringLiteral("1")};
        // A nonzero exit fails the test but the helper returns anyway, so the waits that follow
        // report what did not happen.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
    }
    void doubleClickEntry(int row) {
        // A real double click at the centre of the row's rectangle, as a user selects a saved
        // login.
        clickAt(list()->viewport(), list()->visualItemRect(list()->item(row)).center(), 2);
    }
    void clickToolbar(const char* hint) {
        QToolBar* bar = window->accountToolbar();
        for (QAction* action : bar->actions()) {
            // Buttons are found by the hint the user sees, not by their place in the toolbar.
            if (action->toolTip() == QString::fromUtf8(hint)) {
                QWidget* button = bar->widgetForAction(action);
                clickAt(button, button->rect().center());
                return;
            }
        }
        // Records the failure without stopping the test.
        ADD_FAILURE() << "no toolbar button " << hint;
    }
    void clickSave() {
        accounts::AccountBar* bar = feature().bar();
        auto* button = bar->userButton();
        // Clicking at x = (arrow.left() - 1) / 2 lands halfway across the part left of the arrow,
        // which saves; e.g. an arrow starting at x = 41 gives x = 20.
        const QRect arrow = button->arrowRect();
        clickAt(button, QPoint((arrow.left() - 1) / 2, button->height() / 2));
    }
    void clickListArrow() {
        auto* button = feature().bar()->userButton();
        // The centre of the arrow opens or hides the list of saved users.
        clickAt(button, button->arrowRect().center());
    }

    // Saves the page's login: clicks 用户管理 and answers the prompt the given way.
    enum class Answer { Confirm, Cancel, Close };
    void saveAs(const QString& userName, Answer answer = Answer::Confirm) {
        clickSave();
        // The prompt is created on demand, so the wait covers both its creation and its showing.
        ASSERT_TRUE(
            waitFor([this] { return feature().prompt() != nullptr && feature().prompt()->isVisible(); }));
        accounts::UserNamePrompt* prompt = feature().prompt();
        // Typed key by key into the edit box; an empty name types nothing.
        QTest::keyClicks(prompt->editBox(), userName);
        switch (answer) {
            case Answer::Confirm:
                QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
                break;
            case Answer::Cancel:
                QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
                break;
            case Answer::Close:
                // Closed through the window system by its window id, as a title bar's close button
                // does, without touching the prompt's own buttons.
                EXPECT_TRUE(qg::testing::requestClose(prompt->winId()));
                break;
        }
        // Every answer must hide the prompt; callers read the cookie file only after this.
        ASSERT_TRUE(waitFor([prompt] { return !prompt->isVisible(); }));
    }
    void logIn(const QString& user) {
        // Loads the site's login address with user in the query, in tab 0, and waits for the
        // greeting of that user.
        browser(0)->browserPage().load(QUrl(url("/login?user=") + user));
        ASSERT_TRUE(waitForTitle(qg::testing::LoginSite::greeting(user)));
    }
    bool waitForTitle(const QString& title) {
        // The title alone is not enough: the page's scripts must also be ready before the next
        // step relies on them.
        return waitFor([&] { return browser(0)->title() == title; }) && waitForPageScripts(browser(0));
    }
    QStringList listEntries() const {
        QStringList entries;
        // The rows' texts from top to bottom.
        for (int i = 0; i < list()->count(); ++i) {
            entries << list()->item(i)->text();
        }
        return entries;
    }
    // Opens the saved user of row in a tab of its own, through the list's menu, as a user does.
    void openInIdentity(int row) {
        clickListArrow();
        // The list must be open and hold the row before its item rectangle means anything.
        ASSERT_TRUE(waitFor([&] { return list()->isVisible() && list()->count() > row; }));
        const QPoint at = list()->visualItemRect(list()->item(row)).center();
        // Right press and release on the viewport, where the list's items take mouse input, bring
        // up its user menu.
        QTest::mousePress(list()->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(list()->viewport(), Qt::RightButton, {}, at);
        QMenu* menu = list()->userMenu();
        ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); }));
        // The first action is 在新标签中打开, as the menu check in the first test shows.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
    }
    // Reloads tab index and waits for the page that comes back.
    QString reloaded(int index) {
        // The spy is set up before the reload so that a quick finish is not missed.
        QSignalSpy loaded(browser(index), &QWebEngineView::loadFinished);
        browser(index)->browserPage().reload();
        // Waits up to 15 s; the title is read even after a timeout, so a failed comparison shows
        // what the tab holds.
        EXPECT_TRUE(loaded.wait(15000));
        return browser(index)->title();
    }
    std::optional<IdentityKey> identityOfTab(int index) const {
        // An empty optional means the tab's page belongs to no identity.
        return window->identities().identityOf(&browser(index)->browserPage());
    }
    QVariant inPage(const QString& script) {
        // The answer lives in shared storage held by the callback, so a result arriving after this
        // function has returned writes into live memory instead of a dead local.
        auto answer = std::make_shared<std::optional<QVariant>>();
        browser(0)->page()->runJavaScript(script, QWebEngineScript::MainWorld,
                                          [answer](const QVariant& value) { *answer = value; });
        EXPECT_TRUE(waitFor([&] { return answer->has_value(); }));
        // A script that never answered gives an invalid QVariant.
        return answer->value_or(QVariant());
    }

    std::unique_ptr<qg::testing::LoginSite> site;
};

TEST_F(AccountBarTest, AliceAndBobAreSavedSwitchedLoggedOutAndDeleted) {
    logIn(QStringLiteral("alice"));
    saveAs(QStringLiteral("alice"));
    // The save reaches the file in its own time, so the keys are polled.
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice"}; }));
    // The HttpOnly session is in the saved login, beside the ordinary cookie.
    EXPECT_EQ(
        savedLogin(QStringLiteral("alice")),
        QStringLiteral("user=alice;sid=") + QString::fromLatin1(site->sessionOf(QStringLiteral("alice"))));

    logIn(QStringLiteral("bob"));
    saveAs(QStringLiteral("bob"));
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice", "bob"}; }));

    clickListArrow();
    ASSERT_TRUE(waitFor([this] { return list()->isVisible(); }));
    EXPECT_EQ(listEntries(), (QStringList{"alice", "bob"}));

    QListWidgetItem* alice = list()->item(0);
    ASSERT_EQ(alice->text(), QStringLiteral("alice"));
    // Double-clicking alice sets her saved cookies and reloads, after which the page greets alice
    // and the list hides.
    doubleClickEntry(0);
    ASSERT_TRUE(waitForTitle(qg::testing::LoginSite::greeting(QStringLiteral("alice"))));
    EXPECT_FALSE(list()->isVisible());
    // The last request carried alice's saved session id, so the HttpOnly cookie was set back
    // though page script cannot see it.
    EXPECT_EQ(
        server.requests().last().header("Cookie").contains("sid=" + site->sessionOf(QStringLiteral("alice"))),
        true);

    // 退出登陆 ends the page's login, so the site greets nobody; the saved entries stay, as the list
    // of two shows next.
    clickToolbar("退出登陆");
    ASSERT_TRUE(waitForTitle(qg::testing::LoginSite::greeting(QStringLiteral("nobody"))));

    clickListArrow();
    ASSERT_TRUE(waitFor([this] { return list()->isVisible() && list()->count() == 2; }));
    const QPoint bob = list()->visualItemRect(list()->item(1)).center();
    QTest::mousePress(list()->viewport(), Qt::RightButton, {}, bob);
    QTest::mouseRelease(list()->viewport(), Qt::RightButton, {}, bob);
    QMenu* menu = list()->userMenu();
    ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); }));
    EXPECT_EQ(menu->title(), QStringLiteral("删除用户名"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("在新标签中打开"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("删除用户"));
    // The second action, 删除用户, removes bob from both the list and the file.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(1)).center());
    ASSERT_TRUE(waitFor([this] { return listEntries() == QStringList{"alice"}; }));
    EXPECT_EQ(savedUsers(), QStringList{"alice"});

    // Site information: the maker's page for this domain in a new tab.
    clickToolbar("查询网站信息");
    // 查询网站信息 opens a second tab.
    ASSERT_TRUE(waitFor([this] { return tabCount() == 2; }));
    EXPECT_TRUE(waitFor([this] { return browser(1)->url() == QUrl(url("/tool/?url=127.0.0.1")); }));
}

TEST_F(AccountBarTest, LogOutWorksWithoutTheListEverOpened) {
    logIn(QStringLiteral("alice"));
    saveAs(QStringLiteral("alice"));
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice"}; }));
    // The list is filled only when it is opened, so after a save it still has no rows.
    ASSERT_EQ(list()->count(), 0);
    clickToolbar("退出登陆");
    EXPECT_TRUE(waitForTitle(qg::testing::LoginSite::greeting(QStringLiteral("nobody"))));
}

TEST_F(AccountBarTest, TheOpenListShowsANewUserAndClosesLikeADropDown) {
    logIn(QStringLiteral("alice"));
    saveAs(QStringLiteral("alice"));
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice"}; }));
    clickListArrow();
    ASSERT_TRUE(waitFor([this] { return list()->isVisible(); }));
    logIn(QStringLiteral("bob"));
    saveAs(QStringLiteral("bob"));
    // An open list picks up a user saved while it is shown, and stays open.
    EXPECT_TRUE(waitFor([this] { return listEntries() == QStringList{"alice", "bob"}; }));
    EXPECT_TRUE(list()->isVisible());

    QTest::keyClick(list(), Qt::Key_Escape);
    // Escape hides it at once, so this is checked without waiting.
    EXPECT_TRUE(list()->isHidden());
    clickListArrow();
    ASSERT_TRUE(waitFor([this] { return list()->isVisible(); }));
    // A real click on the page, outside the list, closes it as a drop-down closes.
    clickAt(browser(0), browser(0)->rect().center());
    EXPECT_TRUE(waitFor([this] { return list()->isHidden(); }));
}

TEST_F(AccountBarTest, OnAPageWithoutAHostTheStatusLineSaysWhyNothingHappens) {
    // about:blank has no host, so neither half of the user button has a site to work on.
    browser(0)->browserPage().load(QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(waitFor([this] { return browser(0)->url() == QUrl(QStringLiteral("about:blank")); }));
    ASSERT_TRUE(waitForPageScripts(browser(0)));
    const QString why = QStringLiteral("当前网页没有网站域名（空白页或本地文件），用户管理对它不起作用");
    clickSave();
    EXPECT_TRUE(waitFor([&] { return label("状态标签1")->text() == why; }));
    // The prompt may never have been made, so null counts as not shown.
    EXPECT_TRUE(feature().prompt() == nullptr || !feature().prompt()->isVisible());
    // Cleared so that the next check sees the message written again by the arrow click.
    label("状态标签1")->clear();
    clickListArrow();
    EXPECT_TRUE(waitFor([&] { return label("状态标签1")->text() == why; }));
    EXPECT_TRUE(list()->isHidden());
}

TEST_F(AccountBarTest, PromptAnswersWithoutANameStoreNothing) {
    logIn(QStringLiteral("alice"));
    saveAs(QStringLiteral("alice"));
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice"}; }));
    // Kept to show that none of the refused saves of carol overwrite alice's entry.
    const QString before = savedLogin(QStringLiteral("alice"));
    logIn(QStringLiteral("carol"));

    struct Case {
        const char* typed;
        Answer answer;
    };
    // Three refusals: 确认 with an empty name, 取消 with a name, and closing the window with a name.
    const Case cases[] = {{"", Answer::Confirm}, {"carol", Answer::Cancel}, {"carol", Answer::Close}};
    for (const Case& entry : cases) {
        // Failures are tagged with the typed text, which is empty for the first case.
        SCOPED_TRACE(entry.typed);
        saveAs(QString::fromUtf8(entry.typed), entry.answer);
        // The prompt's answer has been handled once it is hidden; the file is read after that.
        EXPECT_EQ(savedUsers(), QStringList{"alice"});
        EXPECT_EQ(savedLogin(QStringLiteral("alice")), before);
    }
    // The next save with a name goes through: the refused ones were not left pending.
    saveAs(QStringLiteral("carol"));
    // carol is saved beside alice.
    EXPECT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice", "carol"}; }));
}

TEST_F(AccountBarTest, SavedPiecesReachThePageAsTextNeverAsScript) {
    // Spliced into script text, the last piece would set a second cookie "pwned".
    const QStringList pieces = {QStringLiteral("quote=it's"), QStringLiteral("slash=back\\slash"),
                                QStringLiteral("tag=</script><script>x=1</script>"),
                                QStringLiteral("breakout=x',document.cookie='pwned=1")};
    // The entry is written straight into the cookie file as user mallory, its pieces joined with
    // ';' like the saved logins seen above.
    ASSERT_TRUE(KeyedFile::writeValue(cookieFile(), platform::defaultCookieSetPassword(),
                                      QStringLiteral("COK"), QStringLiteral("mallory"), pieces.join(u';')));
    clickListArrow();
    ASSERT_TRUE(waitFor([this] { return list()->isVisible() && list()->count() == 1; }));
    // Only requests made after the double click are searched for the reload.
    const qsizetype requestsBefore = server.requests().size();
    doubleClickEntry(0);

    // The reload carries every piece as it was saved (the page's icon may be asked for meanwhile).
    const auto reloadRequest = [&]() -> std::optional<QByteArray> {
        const auto requests = server.requests();
        // The first request for "/" after the double click is the reload's; icon requests have
        // other paths.
        for (qsizetype i = requestsBefore; i < requests.size(); ++i) {
            if (requests.at(i).path() == "/") {
                return requests.at(i).header("Cookie");
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return reloadRequest().has_value(); }));
    const QByteArray sent = *reloadRequest();
    for (const QString& piece : pieces) {
        // Each piece reaches the server byte for byte, quote and backslash included.
        EXPECT_TRUE(sent.contains(piece.toUtf8())) << sent.toStdString();
    }
    ASSERT_TRUE(waitForPageScripts(browser(0)));
    // document.cookie joins pairs with "; ", so splitting gives back each name=value the page can
    // see.
    const QStringList pairs =
        inPage(QStringLiteral("document.cookie")).toString().split(QStringLiteral("; "));
    for (const QString& piece : pieces) {
        EXPECT_TRUE(pairs.contains(piece)) << piece.toStdString();
    }
    for (const QString& pair : pairs) {
        // No pair named pwned: the breakout piece stayed the value of a single cookie.
        EXPECT_FALSE(pair.startsWith(QStringLiteral("pwned="))) << pair.toStdString();
    }
}

TEST_F(AccountBarTest, PromptAndListSitAtTheirPlaces) {
    logIn(QStringLiteral("alice"));
    saveAs(QStringLiteral("alice"));
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice"}; }));

    // The toolbar: 176 x 20 at W - 180, H - 20, its buttons by index.
    QToolBar* bar = window->accountToolbar();
    const QSize client = window->centralWidget()->size();
    // Pinned to the bottom-right of the central widget: e.g. an 800 x 600 client gives (620, 580,
    // 176, 20).
    EXPECT_EQ(bar->geometry(), QRect(client.width() - 180, client.height() - 20, 176, 20));
    QStringList hints;
    for (QAction* action : bar->actions()) {
        // Separators are recorded as "|", so the list shows the toolbar's whole layout.
        hints << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
    }
    EXPECT_EQ(hints, (QStringList{"|", "用户管理", "退出登陆", "|", "查询网站信息", "屏幕取色截屏"}));
    // Index 5 is 屏幕取色截屏, the sixth entry of the hints above.
    EXPECT_TRUE(bar->actions().at(5)->isEnabled());  // the colour picker has taken it

    clickListArrow();
    ASSERT_TRUE(waitFor([this] { return list()->isVisible(); }));
    QWidget* tabArea = window->tabs().tabStrip();
    // The list is a child of the tab strip, not a window of its own.
    EXPECT_EQ(list()->parentWidget(), tabArea);
    // E.g. with an 800 x 600 client the list is at (595, 439), 100 x 100.
    EXPECT_EQ(list()->geometry(), QRect(client.width() - 205, client.height() - 161, 100, 100));

    clickSave();
    ASSERT_TRUE(waitFor([this] { return feature().prompt() != nullptr && feature().prompt()->isVisible(); }));
    accounts::UserNamePrompt* prompt = feature().prompt();
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("输入用户名"));
    EXPECT_TRUE(prompt->isModal());
    // Parented to the main window and modal, so it blocks the window while shown.
    EXPECT_EQ(prompt->parentWidget(), window.get());
    EXPECT_EQ(prompt->pos(), QPoint(50, 50));
    EXPECT_EQ(prompt->size(), QSize(425, 68));
    auto* label = prompt->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("请输入目前登陆帐户的用户名"));
    EXPECT_EQ(label->geometry(), QRect(2, 8, 168, 24));
    EXPECT_EQ(prompt->editBox()->geometry(), QRect(162, 10, 112, 18));
    EXPECT_EQ(prompt->confirmButton()->geometry(), QRect(282, 10, 56, 18));
    EXPECT_EQ(prompt->cancelButton()->geometry(), QRect(344, 10, 56, 18));
    EXPECT_EQ(prompt->confirmButton()->text(), QStringLiteral("确认"));
    EXPECT_EQ(prompt->cancelButton()->text(), QStringLiteral("取消"));

    // Setting QG_ACCOUNTS_SCREENSHOT to a file path saves a picture of the whole screen there with
    // ImageMagick's import, after spin(300) lets the window paint.
    const QByteArray shot = qgetenv("QG_ACCOUNTS_SCREENSHOT");
    if (!shot.isEmpty()) {
        spin(300);
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
    }
    // Cancelled, so the prompt is hidden again before the arrow is clicked.
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([prompt] { return !prompt->isVisible(); }));

    // A second click on the arrow hides the list.
    clickListArrow();
    EXPECT_TRUE(waitFor([this] { return list()->isHidden(); }));
}

// Several users of one site at once: alice and bob each in a tab of their own, beside an ordinary tab that
// is logged in as nobody; each keeps its login through reloads, logging out in one leaves the other, a
// pop-up stays with its user, a renewed login reaches the saved entry, and a crashed run's identity tabs
// come back as the same users.
TEST_F(AccountBarTest, SavedUsersOpenInTabsOfTheirOwn) {
    using qg::testing::LoginSite;
    const QString alice = QStringLiteral("alice");
    const QString bob = QStringLiteral("bob");
    logIn(alice);
    saveAs(alice);
    logIn(bob);
    saveAs(bob);
    ASSERT_TRUE(waitFor([this] { return savedUsers() == QStringList{"alice", "bob"}; }));
    // Logging out leaves tab 0 an ordinary tab as nobody, while both saved entries keep their
    // sessions.
    clickToolbar("退出登陆");
    ASSERT_TRUE(waitForTitle(LoginSite::greeting(QStringLiteral("nobody"))));

    // alice's entry opens in tab 1, under an identity of its own.
    openInIdentity(0);
    ASSERT_TRUE(waitFor([this] { return tabCount() == 2; }));
    ASSERT_TRUE(waitFor([&] { return browser(1)->title() == LoginSite::greeting(alice); }));
    ASSERT_TRUE(waitForPageScripts(browser(1)));
    openInIdentity(1);  // from alice's tab, the list being the same site's
    ASSERT_TRUE(waitFor([this] { return tabCount() == 3; }));
    ASSERT_TRUE(waitFor([&] { return browser(2)->title() == LoginSite::greeting(bob); }));
    ASSERT_TRUE(waitForPageScripts(browser(2)));

    // Whose each tab is: the name before the caption, a colour per user, the window title.
    EXPECT_FALSE(identityOfTab(0).has_value());
    EXPECT_EQ(identityOfTab(1), (IdentityKey{"127.0.0.1", "alice"}));
    EXPECT_EQ(identityOfTab(2), (IdentityKey{"127.0.0.1", "bob"}));
    // Each caption is the identity's name in brackets before the title cut to ten characters plus
    // "...", e.g. "Hello, alice" gives "[alice] Hello, ali...".
    EXPECT_EQ(captions(), (QStringList{"Hello, nob...", "[alice] Hello, ali...", "[bob] Hello, bob..."}));
    EXPECT_EQ(tabBar()->tabTextColor(1), identityColour({"127.0.0.1", "alice"}));
    EXPECT_NE(tabBar()->tabTextColor(1), tabBar()->tabTextColor(2));
    // The tooltip and the window title carry the whole title with the prefix.
    EXPECT_EQ(tabBar()->tabToolTip(2), QStringLiteral("[bob] Hello, bob"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("[bob] Hello, bob"));

    // Three rounds of reloads in every tab show that each identity keeps its own cookies, the
    // ordinary tab included.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(reloaded(1), LoginSite::greeting(alice));
        EXPECT_EQ(reloaded(2), LoginSite::greeting(bob));
        EXPECT_EQ(reloaded(0), LoginSite::greeting(QStringLiteral("nobody")));
    }

    // 退出登陆 in bob's tab logs bob's identity out, and no one else.
    tabBar()->setCurrentIndex(2);
    // Logging out in bob's tab changes only bob's tab; alice's still reloads as alice.
    clickToolbar("退出登陆");
    ASSERT_TRUE(
        waitFor([this] { return browser(2)->title() == LoginSite::greeting(QStringLiteral("nobody")); }));
    EXPECT_EQ(reloaded(1), LoginSite::greeting(alice));
    // bob's saved entry keeps his session, untouched by the logout.
    EXPECT_EQ(savedLogin(bob), QStringLiteral("user=bob;sid=") + QString::fromLatin1(site->sessionOf(bob)));

    // A pop-up of alice's page opens in a tab of alice's.
    tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitForPageScripts(browser(1)));
    // A real click at (20, 20) of alice's page opens a pop-up, which must land in a fourth tab
    // under alice's identity.
    clickAt(browser(1), QPoint(20, 20));
    ASSERT_TRUE(waitFor([this] { return tabCount() == 4; }));
    EXPECT_TRUE(waitFor([&] { return browser(3)->title() == LoginSite::greeting(alice); }));
    EXPECT_EQ(identityOfTab(3), (IdentityKey{"127.0.0.1", "alice"}));

    // The site renews alice's login in her tab: her saved entry follows.
    browser(1)->browserPage().load(QUrl(url("/login?user=alice")));
    // The site renews alice's login; the saved entry is polled until it holds her session.
    EXPECT_TRUE(waitFor([&] {
        return savedLogin(alice) ==
               QStringLiteral("user=alice;sid=") + QString::fromLatin1(site->sessionOf(alice));
    })) << savedLogin(alice).toStdString();

    // The run ends without closing: its session file holds the identity tabs.
    const auto identityTabsKept = [] {
        // Counts the left-behind tabs that name an identity user.
        int kept = 0;
        for (const session::SessionTab& tab : session::readLeftBehindTabs(session::sessionFilePath())) {
            kept += tab.identityUser.isEmpty() ? 0 : 1;
        }
        return kept;
    };
    // Three identity tabs: alice's, bob's and alice's pop-up.
    ASSERT_TRUE(waitFor([&] { return identityTabsKept() == 3; }));
    // The file is copied while the window still runs, so that whatever the orderly close does to
    // it is undone by writing the copy back.
    QFile kept(session::sessionFilePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray left = kept.readAll();
    kept.close();
    features.reset();
    window.reset();
    // Deferred deletions are run so the old window's objects are gone before the file is restored
    // and a new window opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kept.write(left);
    kept.close();

    // Yes is queued as the answer to the first message the new window asks.
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Yes);
    openWindow();
    ASSERT_EQ(tabCount(), 5);  // the home page, then the four
    // The expected user of each tab index; the loop checks only indexes 2 to 4.
    const QStringList users = {QString(), QString(), alice, bob, alice};
    for (int i = 2; i < 5; ++i) {
        ASSERT_EQ(identityOfTab(i), (IdentityKey{"127.0.0.1", users.at(i)})) << i;
    }
    // Each comes back logged in as its saved entry says, bob too.
    EXPECT_TRUE(waitFor([&] {
        return browser(1)->title() == LoginSite::greeting(QStringLiteral("nobody")) &&
               browser(2)->title() == LoginSite::greeting(alice) &&
               browser(3)->title() == LoginSite::greeting(bob) &&
               browser(4)->title() == LoginSite::greeting(alice);
    }));
    // alice's two tabs share one profile, so three identity tabs need two profiles.
    EXPECT_EQ(window->identities().identityProfiles().size(), 2);

    // Closing the last tab of bob's identity ends it; alice's two tabs share one that stays.
    window->tabs().closeTab(3);
    EXPECT_TRUE(waitFor([this] { return window->identities().identityProfiles().size() == 1; }));
    // After bob's tab closed, index 3 holds alice's pop-up; closing it leaves her profile, as tab
    // 2 is still hers.
    window->tabs().closeTab(3);
    EXPECT_TRUE(waitFor([this] { return window->identities().identityProfiles().size() == 1; }));
    EXPECT_EQ(identityOfTab(2), (IdentityKey{"127.0.0.1", "alice"}));
    window->tabs().closeTab(2);
    // With alice's last tab gone no identity profile is left.
    EXPECT_TRUE(waitFor([this] { return window->identities().identityProfiles().isEmpty(); }));
}

TEST_F(AccountBarTest, TheTabLimitCountsIdentityTabsLikeAnyOther) {
    using qg::testing::LoginSite;
    const QString nobody = LoginSite::greeting(QStringLiteral("nobody"));
    logIn(QStringLiteral("alice"));
    saveAs(QStringLiteral("alice"));
    logIn(QStringLiteral("bob"));
    saveAs(QStringLiteral("bob"));
    clickToolbar("退出登陆");
    ASSERT_TRUE(waitForTitle(nobody));

    // Bob's identity, logged out in its tab; alice's filling the rest up to the limit.
    openInIdentity(1);
    // bob is opened in tab 1 and then logged out there.
    ASSERT_TRUE(
        waitFor([&] { return tabCount() == 2 && browser(1)->title() == LoginSite::greeting("bob"); }));
    ASSERT_TRUE(waitForPageScripts(browser(1)));
    clickToolbar("退出登陆");
    ASSERT_TRUE(waitFor([&] { return browser(1)->title() == nobody; }));
    tabBar()->setCurrentIndex(0);
    openInIdentity(0);
    ASSERT_TRUE(
        waitFor([&] { return tabCount() == 3 && browser(2)->title() == LoginSite::greeting("alice"); }));
    QWebEngineProfile* aliceProfile = browser(2)->page()->profile();
    // Fills with tabs in alice's profile up to kMaxTabs, so only tab 0 is ordinary.
    while (tabCount() < TabManager::kMaxTabs) {
        ASSERT_NE(window->tabs().openInNewTab(QString(), aliceProfile), nullptr);
    }
    // No tab limit message yet: each opening fit.
    ASSERT_TRUE(dialogs.messages.isEmpty());
    const QList<BrowserView*> full = window->tabs().browsers();
    const QStringList limit = {QStringLiteral("程序限制最多打开15个窗口")};

    // Fourteen identity tabs and one ordinary one: neither kind of tab gets a sixteenth.
    window->openInNewTab(url("/"));
    // An ordinary tab over the limit is refused with the limit message.
    EXPECT_EQ(dialogs.messageTexts(), limit);
    tabBar()->setCurrentIndex(0);
    ASSERT_TRUE(waitForPageScripts(browser(0)));
    // Opening bob's existing identity is refused too, with a second message.
    openInIdentity(1);
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.size() == 2; }));
    // The same tab objects in the same order: nothing was opened or replaced.
    EXPECT_EQ(window->tabs().browsers(), full);
    // The refused opening left bob's tab as it was: logged out.
    EXPECT_EQ(reloaded(1), nobody);
    // Both profiles remain: bob's refused opening did not end his identity.
    EXPECT_EQ(window->identities().identityProfiles().size(), 2);

    // Refused as a new identity, bob's leaves no profile behind.
    window->tabs().closeTab(1);
    // Closing bob's only tab ends his identity.
    ASSERT_TRUE(waitFor([this] { return window->identities().identityProfiles().size() == 1; }));
    // An ordinary tab fills the freed place, back at the limit.
    ASSERT_NE(window->tabs().openInNewTab(QString()), nullptr);
    tabBar()->setCurrentIndex(0);
    // bob now needs a new identity; it is refused and leaves no profile.
    openInIdentity(1);
    ASSERT_TRUE(waitFor([&] { return dialogs.messages.size() == 3; }));
    EXPECT_EQ(tabCount(), TabManager::kMaxTabs);
    EXPECT_EQ(window->identities().identityProfiles().size(), 1);

    // Closing an identity tab makes room like closing any other.
    window->tabs().closeTab(TabManager::kMaxTabs - 2);
    // One of alice's filler tabs is closed, freeing a place.
    tabBar()->setCurrentIndex(0);
    openInIdentity(1);
    ASSERT_TRUE(waitFor([&] { return tabCount() == TabManager::kMaxTabs; }));
    // bob's tab takes the last index, 14, with no further message.
    EXPECT_TRUE(waitFor([&] { return browser(14)->title() == LoginSite::greeting("bob"); }));
    EXPECT_EQ(dialogs.messages.size(), 3);
}

}  // namespace
}  // namespace qg::shell::testing
