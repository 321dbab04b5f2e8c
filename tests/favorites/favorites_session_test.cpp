// Start-up of the favorites while another running program keeps the database file to itself, and with a
// file that a newer version of the program wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFrame>
#include <QTreeWidget>
#include <chrono>

#include "favorites/database_use_lock.h"
#include "favorites/favorites_host.h"
#include "favorites/favorites_session.h"
#include "favorites/store_location.h"
#include "platform/app_paths.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "utf8_text.h"

namespace {

using namespace qg::favorites;
using namespace std::chrono_literals;
using qg::testing::u8;

// Host whose page title and address are always empty and whose open-in-new-tab does nothing, so a
// session can build its pane without a browser.
class NoBrowser final : public FavoritesHost {
public:
    void openInNewTab(const QString&) override {}
    QString currentPageTitle() const override { return {}; }
    QString currentPageUrl() const override { return {}; }
};

class FavoritesSessionStartTest : public ::testing::Test {
protected:
    // Makes the program folders and, through a store of its own, a database with the one category
    // "A", so a successful start shows exactly one child under the tree's root; that store is
    // destroyed when SetUp returns, before any test takes a lock on the file.
    void SetUp() override {
        ASSERT_TRUE(qg::platform::ensureProgramFolders());
        FavoritesStore maker;
        ASSERT_TRUE(maker.openStore());
        ASSERT_TRUE(maker.addCategory("A"));
    }

    // Opens a session into a frame of window; the pane's category tree afterwards.
    QTreeWidget* openSession(FavoritesSession& session) {
        // Zero patience makes the open give up at once on a held use lock instead of waiting for
        // it to be released.
        session.store().setUseLockPatience(0ms);
        // The frame is parented to window, which owns and deletes it with the fixture.
        return session.open(host, new QFrame(&window))->categoryTree();
    }

    qg::testing::TempHome home;
    qg::testing::ScriptedDialogs dialogs;
    NoBrowser host;
    QWidget window;
};

TEST_F(FavoritesSessionStartTest, AFileThatACompactionKeepsIsReportedAndTheNextStartOpensIt) {
    {
        // The exclusive lock lives until the end of this block, so the session opened inside it
        // finds the default file in use and must leave the store closed.
        const std::unique_ptr<DatabaseUseLock> compacting = DatabaseUseLock::exclusive(defaultDatabasePath());
        ASSERT_NE(compacting, nullptr);
        FavoritesSession session(dialogs);
        QTreeWidget* tree = openSession(session);
        EXPECT_FALSE(session.store().isOpen());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, u8("收藏夹数据库正被另一个程序使用，请稍后再试。"));
        EXPECT_EQ(dialogs.messages[0].title, u8("提示"));
        EXPECT_EQ(dialogs.messages[0].icon, qg::platform::MessageIcon::Warning);
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);  // only the root
    }
    // Lock and first session are gone here, so this start opens the file and shows category "A";
    // the message list is shared across both starts, which is why its size is checked against one
    // again.
    FavoritesSession nextStart(dialogs);
    QTreeWidget* tree = openSession(nextStart);
    EXPECT_TRUE(nextStart.store().isOpen());
    EXPECT_EQ(dialogs.messages.size(), 1);  // nothing more to say
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
}

TEST_F(FavoritesSessionStartTest, AGarbageFileIsNamedWithTheReasonOnceAndKeptAsItWas) {
    // 4096 bytes of one repeated value, which SQLite cannot read as a database.
    const QByteArray garbage(4096, '\x5a');
    {
        QFile file(defaultDatabasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    FavoritesSession session(dialogs);
    QTreeWidget* tree = openSession(session);
    EXPECT_FALSE(session.store().isOpen());
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    // The message has to name the file's full path as well as the reason text.
    EXPECT_TRUE(text.contains(defaultDatabasePath())) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("不是收藏夹数据库"))) << text.toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, qg::platform::MessageIcon::Warning);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);  // only the root
    // Nothing of it was changed, not even at shutdown.
    session.closeDatabase();
    session.compactDatabase();
    // Reading the whole file back proves that neither closing nor compacting changed a single
    // byte.
    QFile file(defaultDatabasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(FavoritesSessionStartTest, AFileOfANewerVersionIsShownReadOnlyWithAMessage) {
    // sqlite3_open creates the empty default file, so the session later finds a database whose
    // only content is the version number.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(defaultDatabasePath()).constData(), &db), SQLITE_OK);
    const int set = sqlite3_exec(db, "PRAGMA user_version = 3", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(set, SQLITE_OK);

    FavoritesSession session(dialogs);
    QTreeWidget* tree = openSession(session);
    // A higher user_version than the program writes makes the store open read-only instead of
    // failing.
    EXPECT_TRUE(session.store().isReadOnly());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, u8("收藏夹数据库由更新版本的程序建立，本程序只能查看，不能修改。"));
    EXPECT_EQ(dialogs.messages[0].title, u8("提示"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);  // its categories are shown
    session.closeDatabase();
    // Compaction of a file opened read-only is refused and reported as ReadOnly.
    EXPECT_EQ(session.compactDatabase(), CompactOutcome::ReadOnly);
}

}  // namespace
