// Start-up and shutdown end to end: the window's controls and menus as they start, the counter page, the
// banner list and the Saturday version check, the hand-over points, and the exit command.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkCookie>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTcpServer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <algorithm>

#include "common/gbk_text.h"
#include "platform/app_paths.h"
#include "platform/cookie_jar_file.h"
#include "shell/drop_down_tool_button.h"
#include "shell/tab_manager.h"
#include "shell/update_check.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

// Adds two helpers to the shared fixture: a lookup in the local server's request log, and options
// whose clock is fixed to a chosen day.
class StartUpTest : public ShellWindowTest {
protected:
    // Scans the server's whole request log as it stands now, so it answers whether the path was
    // asked for at any time since the server started. Callers that need to wait for a request wrap
    // it in waitFor.
    bool requested(const QByteArray& path) const {
        for (const auto& request : server.requests()) {
            if (request.path() == path) {
                return true;
            }
        }
        return false;
    }

    // Only the clock is replaced; hot keys and network time limits keep their defaults. The time
    // of day is fixed at 9:30, so only the day of the week selects the Saturday version check.
    static ShellOptions onDay(const QDate& day) {
        ShellOptions options = defaultOptions();
        options.clock = [day] { return QDateTime(day, QTime(9, 30)); };
        return options;
    }
};

// Checks the window's state straight after start-up with the default options and no home page.
TEST_F(StartUpTest, TheWindowStartsWithItsDesignedControls) {
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("- Quillgate"));
    EXPECT_EQ(window->size(), QSize(1024, 770));

    // The toolbar is found by its object name, so renaming it in the window breaks this lookup.
    auto* toolbar = window->findChild<QWidget*>(QStringLiteral("标准按钮工具条"));
    // FindDirectChildrenOnly keeps out tool buttons nested inside other children. The list is in
    // child creation order, which the caption comparison below relies on.
    const QList<QToolButton*> buttons =
        toolbar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList captions;
    for (QToolButton* button : buttons) {
        captions << button->defaultAction()->text();
        EXPECT_TRUE(button->isVisible()) << button->defaultAction()->text().toStdString();
    }
    EXPECT_EQ(captions,
              QStringList({"新建空白页", "后退", "前进", "刷新", "停止", "主页", "收藏夹", "撤销"}));
    // Index 6 is the favorites button, which toggles the pane and starts unchecked. Index 7 is the
    // undo button, which has a drop-down arrow.
    EXPECT_TRUE(buttons[6]->isCheckable());
    EXPECT_FALSE(buttons[6]->isChecked());
    EXPECT_NE(qobject_cast<DropDownToolButton*>(buttons[7]), nullptr);
    EXPECT_EQ(toolbar->geometry(), QRect(0, -2, 268, 35));

    EXPECT_TRUE(addressBox()->isEditable());
    EXPECT_EQ(addressBox()->geometry(), QRect(310, 6, 382, 20));
    EXPECT_EQ(label("透明标签1")->text(), QStringLiteral("地址："));
    // ASSERT rather than EXPECT, because the item lookups below would read past the end if fewer
    // than three engines were listed.
    ASSERT_EQ(searchEngineBox()->count(), 3);
    EXPECT_EQ(searchEngineBox()->itemText(0), QStringLiteral("百度"));
    EXPECT_EQ(searchEngineBox()->itemText(1), QStringLiteral("GOOGLE"));
    EXPECT_EQ(searchEngineBox()->itemText(2), QStringLiteral("迅雷"));
    EXPECT_EQ(searchEngineBox()->currentIndex(), 0);
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("按钮1"))->isVisible());
    EXPECT_EQ(label("状态标签1")->text(), QStringLiteral("完成"));
    EXPECT_EQ(label("透明标签3")->text(), QStringLiteral("控制左窗口"));
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("图片框1"))->isVisible());
    EXPECT_FALSE(historyList()->isVisible());
    EXPECT_FALSE(window->favoritesFrame()->isVisible());
    EXPECT_FALSE(window->rightBrowser()->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("源浏览框"))->isVisible());
    EXPECT_NE(window->accountToolbar(), nullptr);

    // The tray icon is looked up as a child of the window, so it must be parented there.
    auto* tray = window->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("- Quillgate"));
    EXPECT_FALSE(tray->icon().isNull());
}

// One row of the menu table. The menu and the item are found by object names equal to their texts.
struct MenuItemCase {
    const char* menu;
    const char* item;
    const char* shortcut;
    int check;  // -1 no check mark, 0 unchecked, 1 checked
};

// An empty shortcut string becomes an empty QKeySequence, so those rows require the item to have
// no shortcut at all.
const MenuItemCase menuItemCases[] = {
    {"文件(&F)", "新建空白页", "", -1},    {"文件(&F)", "另存为", "", -1},
    {"文件(&F)", "搜索页面", "", -1},      {"文件(&F)", "打印", "", -1},
    {"文件(&F)", "打印预览", "", -1},      {"文件(&F)", "页面设置", "", -1},
    {"文件(&F)", "脱机工作", "", 0},       {"文件(&F)", "退出", "", -1},
    {"查看(&V)", "状态栏", "", 1},         {"查看(&V)", "网页源文件", "", -1},
    {"查看(&V)", "网页cookie", "", -1},    {"查看(&V)", "全屏显示", "F11", 0},
    {"查看(&V)", "隐藏窗口", "F12", -1},   {"工具(&T)", "记事本", "", -1},
    {"工具(&T)", "远程桌面连接", "", -1},  {"工具(&T)", "屏幕取色截图", "", -1},
    {"工具(&T)", "禁止弹窗", "", 1},       {"工具(&T)", "Internet选项", "", -1},
    {"网站(&W)", "发帖模式", "Ctrl+W", 0}, {"网站(&W)", "模块管理", "", -1},
    {"帮助(&H)", "关于我们", "", -1},      {"帮助(&H)", "检查更新", "", -1},
    {"帮助(&H)", "在线帮助", "", -1},
};

// One window for the table: the rows only read the menus.
TEST_F(StartUpTest, MenuItemsHaveTheirShortcutsAndCheckMarks) {
    // The table rows only read the menus, so all of them share this one window.
    openWindow();
    for (const MenuItemCase& c : menuItemCases) {
        // Names the row in every failure, because the loop runs as a single test.
        SCOPED_TRACE(::testing::Message() << c.menu << " / " << c.item);
        QMenu* menu = window->menuBar()->findChild<QMenu*>(QString::fromUtf8(c.menu));
        // A missing menu or item fails only its own row and moves on, so one run reports every
        // broken row.
        if (menu == nullptr) {
            ADD_FAILURE() << "no menu " << c.menu;
            continue;
        }
        // The item is looked for directly under its menu first, then in each submenu. The
        // conditional keeps the first match, so a later submenu cannot overwrite it.
        QAction* item = menu->findChild<QAction*>(QString::fromUtf8(c.item));
        if (item == nullptr) {
            for (QMenu* sub : menu->findChildren<QMenu*>()) {
                item = item != nullptr ? item : sub->findChild<QAction*>(QString::fromUtf8(c.item));
            }
        }
        if (item == nullptr) {
            ADD_FAILURE() << "no item " << c.item;
            continue;
        }
        // The text is compared as well, because the lookup went by object name and the two could
        // differ.
        EXPECT_EQ(item->text(), QString::fromUtf8(c.item));
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
        // A check value of -1 means the item must not be checkable. For 0 or 1 the check state is
        // compared as well.
        EXPECT_EQ(item->isCheckable(), c.check >= 0);
        if (c.check >= 0) {
            EXPECT_EQ(item->isChecked(), c.check == 1);
        }
    }
}

TEST_F(StartUpTest, TheMenuBarHasItsFiveMenusInOrder) {
    openWindow();
    QStringList titles;
    // The menu bar's actions are its menus, in the order they are shown.
    for (QAction* action : window->menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, QStringList({"文件(&F)", "查看(&V)", "工具(&T)", "网站(&W)", "帮助(&H)"}));
    QStringList tools;
    // The system tools submenu lists nine programs, from the notepad entry to remote desktop.
    for (QAction* action : window->menu().systemTools->actions()) {
        tools << action->text();
    }
    EXPECT_EQ(tools, QStringList({"记事本", "计算器", "画图", "系统配置程序", "注册表编辑器", "计算机管理",
                                  "策略编辑器", "命令提示符", "远程桌面连接"}));
}

TEST_F(StartUpTest, TheCounterPageAndTheBannerListAreFetchedFromTheMakersSite) {
    // The banner list is served as GBK bytes with CRLF line breaks. The window splits it into four
    // lines: picture, link, picture, link.
    server.route(
        "/tupian.html",
        qg::testing::LocalHttpServer::text(
            text::toGbk(QStringLiteral("图1.png\r\nhttp://x/1\r\n图2.png\r\nhttp://x/2")), "text/html"));
    openWindow();
    // The counter request shows that the visit was counted. The hidden page that sent it is then
    // expected to be released.
    EXPECT_TRUE(waitFor([&] { return requested("/Counter/Counter.asp"); }));
    // The hidden page that counted the visit does not stay for the run.
    EXPECT_TRUE(waitFor([&] { return window->counterPage() == nullptr; }));
    EXPECT_EQ(window->adList(), QStringList({"图1.png", "http://x/1", "图2.png", "http://x/2"}));
    // The version file is fetched only on Saturdays, and the default clock is a Wednesday.
    EXPECT_FALSE(requested("/1.txt"));  // not a Saturday
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Checks that the maker's site is contacted only after the first page has been requested.
TEST_F(StartUpTest, TheMakersSiteIsReadAfterTheFirstPageHasLoaded) {
    servePage("/a.html", QStringLiteral("Page A"));
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitFor([&] { return requested("/Counter/Counter.asp"); }));
    // Collects the paths in the order the server received them.
    QList<QByteArray> order;
    for (const auto& request : server.requests()) {
        order << request.path();
    }
    // The banner list may arrive later than the counter request, so its presence is asserted
    // before the order is compared.
    ASSERT_TRUE(order.contains("/tupian.html"));
    EXPECT_LT(order.indexOf("/a.html"), order.indexOf("/Counter/Counter.asp"));
    EXPECT_LT(order.indexOf("/a.html"), order.indexOf("/tupian.html"));
}

TEST_F(StartUpTest, TheCookiesOfTheSharedJarGoWithThePagesRequests) {
    // The program folders must exist before the shared cookie jar file can be written.
    ASSERT_TRUE(platform::ensureProgramFolders());
    QNetworkCookie session("sid", "abc123");
    session.setDomain(QStringLiteral("127.0.0.1"));
    session.setPath(QStringLiteral("/"));
    QNetworkCookie expired("old", "gone");
    expired.setDomain(QStringLiteral("127.0.0.1"));
    expired.setPath(QStringLiteral("/"));
    // This cookie expired a day before now. The expected header holds only sid=abc123, so expired
    // cookies must not be sent.
    expired.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    ASSERT_TRUE(platform::writeCookieJar(platform::sharedCookieJarPath(), {session, expired}));
    servePage("/a.html", QStringLiteral("Page A"));
    setHomePage(url("/a.html"));
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    QByteArray cookieHeader;
    // Keeps the header of the last request for /a.html, if the page was requested more than once.
    for (const auto& request : server.requests()) {
        if (request.path() == "/a.html") {
            cookieHeader = request.header("Cookie");
        }
    }
    EXPECT_EQ(cookieHeader, QByteArray("sid=abc123"));
}

// The favorites store opens once the first page has been asked for; a file that keeps it from opening is
// still named to the user.
TEST_F(StartUpTest, TheFavoritesOpenAfterTheFirstPageIsRequestedAndStillSayWhatFailed) {
    // The favorites file is replaced with 4096 bytes of filler that the store cannot open.
    ASSERT_TRUE(platform::ensureProgramFolders());
    {
        QFile file(platform::programPath(QStringLiteral("Data/Favorites.mdb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, '\x5a'));
    }
    servePage("/a.html", QStringLiteral("Page A"));
    setHomePage(url("/a.html"));
    bool pageRequestedBefore = false;
    // Records, at the moment the error message appears, whether the first page had already been
    // requested. This proves the store opens only after that request.
    dialogs.whileMessageShown = [&](const platform::MessageRequest&) {
        pageRequestedBefore = requested("/a.html");
    };
    // The session is made before the window so that the fixture hands it to the window's features.
    favoritesSession = std::make_unique<favorites::FavoritesSession>(dialogs);
    openWindow();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("收藏夹不可用")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(pageRequestedBefore);
    // The pane is still created although the store failed to open.
    EXPECT_NE(favoritesSession->pane(), nullptr);
}

// Shown before the first page is in, the favorites pane opens the store at once.
TEST_F(StartUpTest, TheFavoritesPaneShownBeforeTheFirstPageIsInOpensTheStore) {
    // A route that never answers keeps the first page from ever finishing. The store can then only
    // open because the pane was shown.
    qg::testing::HttpReply never;
    never.hang = true;
    server.route("/slow.html", never);
    setHomePage(url("/slow.html"));
    favoritesSession = std::make_unique<favorites::FavoritesSession>(dialogs);
    showWindow();
    EXPECT_FALSE(favoritesSession->store().isOpen());
    EXPECT_EQ(favoritesSession->pane(), nullptr);

    // Triggering the favorites action opens the store synchronously, so it is checked right after
    // without spinning the event loop.
    window->toolbar().favorites->trigger();
    EXPECT_TRUE(favoritesSession->store().isOpen());
    ASSERT_NE(favoritesSession->pane(), nullptr);
    // Showing the pane goes through the event loop, so its visibility is waited for.
    EXPECT_TRUE(waitFor([&] { return favoritesSession->pane()->isVisible(); }));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The notification-area icon shows the program's picture, once its windows have one.
TEST_F(StartUpTest, TheTrayIconShowsTheProgramsPicture) {
    QPixmap picture(32, 32);
    picture.fill(Qt::darkGreen);
    const QIcon program(picture);
    // The application icon is set only around openWindow and cleared straight after. The tray must
    // therefore have taken its icon during start-up.
    QGuiApplication::setWindowIcon(program);
    openWindow();
    QGuiApplication::setWindowIcon(QIcon());
    auto* tray = window->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    // Equal cache keys mean the tray holds the same icon data, not merely an icon that is not
    // null.
    EXPECT_EQ(tray->icon().cacheKey(), program.cacheKey());
}

// The toolbar's pictures wait for the first page's title, but not for ever: a first page that never answers
// gets them all the same, a moment after the window shows.
TEST_F(StartUpTest, TheToolbarGetsItsPicturesWithTheFirstTitleOrSoonAfter) {
    // Both cases run in one test. closeWindow at the end of each pass lets the next pass open a
    // fresh window on the same server and home.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "a page with a title" : "a page that never answers");
        if (answers) {
            servePage("/titled.html", QStringLiteral("有标题的首页"), "<p>first page</p>");
            setHomePage(url("/titled.html"));
        } else {
            qg::testing::HttpReply never;
            never.hang = true;
            server.route("/silent.html", never);
            setHomePage(url("/silent.html"));
        }
        showWindow();
        const QList<QToolButton*> buttons =
            window->findChild<QWidget*>(QStringLiteral("标准按钮工具条"))
                ->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        // Asserted first, because an empty list would make the all_of check below pass trivially.
        ASSERT_EQ(buttons.size(), 8);
        EXPECT_TRUE(waitFor([&] {
            return std::all_of(buttons.begin(), buttons.end(),
                               [](const QToolButton* button) { return !button->icon().isNull(); });
        }));
        if (answers) {
            // In the answering case the title is confirmed too, so the icons are known to have
            // come with the page's title.
            EXPECT_TRUE(waitFor([&] { return browser(0)->title() == QStringLiteral("有标题的首页"); }));
        }
        closeWindow();
    }
}

TEST_F(StartUpTest, AnUnreachableMakersSiteIsSilent) {
    // Binding to a free port and closing it again leaves a local port that refuses connections.
    // The maker's site setting then points there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    home.setSetting("quillgate.conf", "site/maker", dead);
    openWindow(onDay(QDate(2024, 6, 1)));  // a Saturday: the version check runs and fails too
    EXPECT_TRUE(window->adList().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // No second tab was opened for the maker's site after the failed check.
    EXPECT_EQ(tabCount(), 1);
}

// Records its turns in a shared log, with what the window shows at each.
class RecordingParticipant final : public ShellParticipant {
public:
    // Keeps references to the fixture's window pointer and to the log. Each callback reads
    // whichever window the fixture holds at that moment.
    RecordingParticipant(const char* name, std::unique_ptr<MainWindow>& window, QStringList& log)
        : name_(QString::fromUtf8(name)), window_(window), log_(log) {}
    // The bool argument prints as 1 or 0, as the expected log lines show.
    void atStartUp() override {
        log_ << name_ + QStringLiteral(" start-up, tabs: %1, pane frame: %2")
                            .arg(window_->tabs().count())
                            .arg(window_->favoritesFrame() != nullptr);
    }
    void atShutdownBegin() override {
        log_ << name_ + QStringLiteral(" shutdown begins, tray icon: %1").arg(trayIconShown());
    }
    void atShutdownEnd() override {
        log_ << name_ + QStringLiteral(" shutdown ends, tray icon: %1").arg(trayIconShown());
    }

private:
    // Counts the tray as shown only when the icon exists and is visible.
    bool trayIconShown() const {
        const auto* tray = window_->findChild<QSystemTrayIcon*>();
        return tray != nullptr && tray->isVisible();
    }

    QString name_;
    std::unique_ptr<MainWindow>& window_;
    QStringList& log_;
};

// The participants outlive the window, which the fixture tears down before them.
class ParticipantsTest : public StartUpTest {
protected:
    QStringList log;
    RecordingParticipant first{"first", window, log};
    RecordingParticipant second{"second", window, log};
};

TEST_F(ParticipantsTest, TakeTheirTurnsInStartUpAndShutdownInOrder) {
    // Set before openWindow, so the window is built with both participants in this order.
    participants = {&first, &second};
    openWindow();
    // Start-up turns come before any tab exists but after the favorites frame has been built, in
    // list order.
    EXPECT_EQ(log, QStringList({"first start-up, tabs: 0, pane frame: 1",
                                "second start-up, tabs: 0, pane frame: 1"}));

    window->menu().exit->trigger();
    EXPECT_FALSE(window->isVisible());
    // At the start of shutdown the tray icon is visible only where the platform offers a system
    // tray. The expected text is "1" or "0" to match.
    const QString trayShown = QString::number(QSystemTrayIcon::isSystemTrayAvailable());
    // The first two lines are the start-up turns. After them come both shutdown beginnings in
    // order, then both endings, and by then the tray is hidden.
    EXPECT_EQ(log.mid(2),
              QStringList({"first shutdown begins, tray icon: " + trayShown,
                           "second shutdown begins, tray icon: " + trayShown,
                           "first shutdown ends, tray icon: 0", "second shutdown ends, tray icon: 0"}));
    // The same order as the fixture: features first, then the window, whose destructor must not
    // run the shutdown turns again.
    features.reset();
    window.reset();  // destroying the closed window runs nothing twice
    // Six lines: two start-up turns and four shutdown turns.
    EXPECT_EQ(log.size(), 6);
}

struct SaturdayCase {
    const char* name;
    QDate day;
    QByteArray versionFile;
    platform::MessageAnswer answer;
    bool asked;
    bool opensMakersSite;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SaturdayCase& c, std::ostream* out) {
    *out << c.name;
}

class SaturdayCheckTest : public StartUpTest, public ::testing::WithParamInterface<SaturdayCase> {};

TEST_P(SaturdayCheckTest, AsksOnlyOnSaturdaysWhenTheVersionFileSaysExactlyUpdate) {
    const SaturdayCase& c = GetParam();
    server.route("/1.txt", qg::testing::LocalHttpServer::text(c.versionFile, "text/plain"));
    servePage("/", QStringLiteral("Maker"), "<p>maker</p>");
    // The answer is queued whether or not the question is asked. It is left unused when the check
    // stays quiet.
    dialogs.messageAnswers.enqueue(c.answer);
    // With no home page, a second tab can only come from the maker's site opening.
    setHomePage(QString());
    openWindow(onDay(c.day));

    // The version file is requested exactly when the clock's day is a Saturday.
    EXPECT_EQ(requested("/1.txt"), c.day.dayOfWeek() == Qt::Saturday);
    if (c.asked) {
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("有新版本，是否更新？"));
        EXPECT_TRUE(dialogs.messages[0].title.isEmpty());
        EXPECT_EQ(dialogs.messages[0].buttons, platform::MessageButtons::OkCancel);
    } else {
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    if (c.opensMakersSite) {
        // OK opens the maker's root page in a second tab.
        ASSERT_EQ(tabCount(), 2);
        EXPECT_TRUE(waitForLoad(browser(1), server.baseUrl() + QStringLiteral("/")));
    } else {
        EXPECT_EQ(tabCount(), 1);
    }
}

// The version file must match these GBK bytes exactly for the question to appear.
const QByteArray kUpdate = text::toGbk(QStringLiteral("更新"));

// Trailing CRLF, a file that reads "0", and any day other than Saturday must each stay silent.
// Only the Saturday Cancel case asks without opening a tab.
INSTANTIATE_TEST_SUITE_P(
    Days, SaturdayCheckTest,
    ::testing::Values(
        SaturdayCase{"SaturdayUpdateOk", QDate(2024, 6, 1), kUpdate, platform::MessageAnswer::Ok, true, true},
        SaturdayCase{"SaturdayUpdateCancel", QDate(2024, 6, 1), kUpdate, platform::MessageAnswer::Cancel,
                     true, false},
        SaturdayCase{"SaturdayUpdateWithLineBreak", QDate(2024, 6, 1), kUpdate + "\r\n",
                     platform::MessageAnswer::Ok, false, false},
        SaturdayCase{"SaturdayNoUpdate", QDate(2024, 6, 1), "0", platform::MessageAnswer::Ok, false, false},
        SaturdayCase{"FridayUpdate", QDate(2024, 5, 31), kUpdate, platform::MessageAnswer::Ok, false, false},
        SaturdayCase{"SundayUpdate", QDate(2024, 6, 2), kUpdate, platform::MessageAnswer::Ok, false, false}),
    [](const ::testing::TestParamInfo<SaturdayCase>& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, TheVersionCheckOfTheHelpMenuSaysWhenThereIsNoNewVersion) {
    server.route("/1.txt", qg::testing::LocalHttpServer::text("1.0", "text/plain"));
    openWindow();
    bool finished = false;
    // The help menu's check, started directly. The callback is called when it has finished,
    // whatever the outcome.
    window->checkForUpdate(false, [&finished] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // A reachable file that is not the update word produces only the no-new-version message.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({"无新版本！"}));
}

TEST_F(StartUpTest, AVersionCheckThatCouldNotBeMadeSaysSoAndNeverNoNewVersion) {
    // No route for /1.txt: the maker's site answers 404.
    openWindow();
    bool finished = false;
    window->checkForUpdate(false, [&finished] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The failure text is built from the HTTP status and names 404 itself, with a warning icon. It
    // is never the no-new-version message.
    EXPECT_EQ(dialogs.messages[0].text, updateCheckFailureText(404));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("404")));
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Warning);
}

}  // namespace
}  // namespace qg::shell::testing
