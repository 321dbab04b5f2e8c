// The favorites file across runs: where it is found, when it is made, and how it is compacted at shutdown.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "favorites/database_compaction.h"
#include "favorites/favorites_store.h"
#include "favorites/store_location.h"
#include "favorites_fixture.h"
#include "keyed/keyed_file.h"
#include "platform/app_paths.h"
#include "platform/settings.h"
#include "test_files.h"

namespace {

using qg::testing::fileHash;

using namespace qg::favorites;
using qg::keyed::KeyedFile;
using qg::testing::StoredLink;
using qg::testing::storedLinks;
using qg::testing::TempHome;

// Reads the database location from the keyed settings file with the given password; "(none)" is
// the fallback, so a missing or unreadable value differs from an empty one.
QString storedLocation(const QString& password = qg::platform::defaultSettingsPassword()) {
    return KeyedFile::readValue(settingsFilePath(), password, settingsSection(), databaseLocationKey(),
                                QStringLiteral("(none)"));
}

// Writes with the built-in password, the same one storedLocation uses by default, so a test can
// plant a location that openStore will read.
void writeLocation(const QString& location) {
    ASSERT_TRUE(KeyedFile::writeValue(settingsFilePath(), qg::platform::defaultSettingsPassword(),
                                      settingsSection(), databaseLocationKey(), location));
}

// Files of the folder other than the ones named.
QStringList strayFiles(const QString& folder, const QStringList& expected) {
    // Hidden and System widen the listing so that dot files and other leftovers count too; Dirs is
    // not requested, so subfolders and the "." and ".." entries never appear. removeAll then drops
    // every entry equal to an expected name.
    QStringList stray = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : expected) {
        stray.removeAll(name);
    }
    return stray;
}

class StoreStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qg::platform::ensureProgramFolders()); }
    TempHome home;
};

// Needs a fresh TempHome, since any settings file already present would skip the first-start path.
TEST_F(StoreStartTest, FirstStartMakesTheSettingAndAnEmptyDatabase) {
    ASSERT_FALSE(QFileInfo::exists(settingsFilePath()));
    FavoritesStore store;
    ASSERT_TRUE(store.openStore());
    EXPECT_EQ(store.databasePath(), qg::platform::programPath("Data/Favorites.mdb"));
    EXPECT_TRUE(QFileInfo(store.databasePath()).isFile());
    // The setting is stored relative to the program folder with backslashes, while databasePath is
    // the resolved absolute path.
    EXPECT_EQ(storedLocation(), QStringLiteral("\\Data\\Favorites.mdb"));
    EXPECT_TRUE(store.listCategories().isEmpty());
    // Only the database may be in Data afterwards: no journal, WAL or temporary file.
    EXPECT_EQ(strayFiles(qg::platform::programPath("Data"), {"Favorites.mdb"}), QStringList());
}

TEST_F(StoreStartTest, FavoritesSurviveARestart) {
    {
        FavoritesStore store;
        ASSERT_TRUE(store.openStore());
        ASSERT_TRUE(store.addCategory(QString::fromUtf8("新闻")));
        ASSERT_TRUE(store.addLink(QString::fromUtf8("新闻"), "News", "http://news.example/"));
        // Closing with compaction ends the first run; the second store must still read the
        // category and link after that.
        EXPECT_EQ(store.closeAndCompact(), CompactOutcome::Done);
    }
    FavoritesStore store;
    ASSERT_TRUE(store.openStore());
    EXPECT_EQ(store.listCategories(), QStringList{QString::fromUtf8("新闻")});
    EXPECT_EQ(store.listLinks(QString::fromUtf8("新闻")).value(0).address, "http://news.example/");
}

TEST_F(StoreStartTest, TheSettingsPasswordComesFromTheSettings) {
    // The keyed files' password is taken from this setting; the location written with it cannot be
    // read with the built-in password, which then yields the fallback.
    home.setSetting("quillgate.conf", "keyed_files/settings_password", "another secret");
    FavoritesStore store;
    ASSERT_TRUE(store.openStore());
    EXPECT_EQ(storedLocation("another secret"), QStringLiteral("\\Data\\Favorites.mdb"));
    EXPECT_EQ(storedLocation(), QStringLiteral("(none)"));  // not readable with the built-in password
}

// The maker creates the default file and a copy in Other; only the copy gets the link "mine". The
// setting then points at the copy, and openStore must use it for this run while rewriting the
// setting to the default location.
TEST_F(StoreStartTest, AnotherExistingLocationIsUsedOnceAndTheSettingIsReset) {
    ASSERT_TRUE(QDir().mkpath(qg::platform::programPath("Other")));
    const QString other = qg::platform::programPath("Other/Mine.mdb");
    {
        FavoritesStore maker;
        ASSERT_TRUE(maker.openStore());  // makes the default file too
        ASSERT_TRUE(QFile::copy(maker.databasePath(), other));
    }
    FavoritesStore seed;
    ASSERT_TRUE(seed.openDatabase(other));
    // The link is added without creating a category row, so only the links table of the copy holds
    // it.
    ASSERT_TRUE(seed.addLink("A", "mine", "http://mine/"));
    seed.close();

    writeLocation(QStringLiteral("\\Other\\Mine.mdb"));
    FavoritesStore store;
    ASSERT_TRUE(store.openStore());
    EXPECT_EQ(store.databasePath(), other);
    EXPECT_EQ(store.countLinksWithName("mine"), 1);
    EXPECT_EQ(storedLocation(), QStringLiteral("\\Data\\Favorites.mdb"));
}

TEST_F(StoreStartTest, AMissingFileElsewhereIsNotCreatedAndTheDefaultIsMade) {
    // The setting names a file that does not exist in an existing folder, so the only reason it
    // stays missing is that openStore never creates a file outside the default place.
    writeLocation(QStringLiteral("\\Other\\Missing.mdb"));
    ASSERT_TRUE(QDir().mkpath(qg::platform::programPath("Other")));
    FavoritesStore store;
    // openStore reports failure and leaves the store closed, yet it has made the default file and
    // reset the setting, as nextRun shows below.
    EXPECT_FALSE(store.openStore());
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(QFileInfo::exists(qg::platform::programPath("Other/Missing.mdb")));
    EXPECT_TRUE(QFileInfo(qg::platform::programPath("Data/Favorites.mdb")).isFile());
    EXPECT_FALSE(store.addLink("A", "n", "a"));
    // A store that never opened reports NoDatabase at shutdown and still creates nothing at the
    // stored location.
    EXPECT_EQ(store.closeAndCompact(), CompactOutcome::NoDatabase);
    EXPECT_FALSE(QFileInfo::exists(qg::platform::programPath("Other/Missing.mdb")));

    FavoritesStore nextRun;  // the setting was reset: the next start uses the default file
    EXPECT_TRUE(nextRun.openStore());
    EXPECT_EQ(nextRun.databasePath(), qg::platform::programPath("Data/Favorites.mdb"));
}

// Each pair is the stored location text and the path below the program folder that it must resolve
// to.
class StoreLocationTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    TempHome home;
};

TEST_P(StoreLocationTest, MapsTheStoredTextBelowTheProgramFolder) {
    EXPECT_EQ(databasePathForLocation(QString::fromUtf8(GetParam().first)),
              qg::platform::programPath(QString::fromUtf8(GetParam().second)));
}

// Empty text and a lone backslash fall back to the default file; forward slashes are accepted as
// they are; a path that climbs above the program folder with "..", even after first entering Data,
// or that starts with a drive letter also falls back to the default.
INSTANTIATE_TEST_SUITE_P(Locations, StoreLocationTest,
                         ::testing::Values(std::pair{"", "Data/Favorites.mdb"},
                                           std::pair{"\\Data\\Favorites.mdb", "Data/Favorites.mdb"},
                                           std::pair{"\\Other\\收藏.mdb", "Other/收藏.mdb"},
                                           std::pair{"Data/x.mdb", "Data/x.mdb"},
                                           // Nothing outside the program folder is followed.
                                           std::pair{"\\..\\..\\etc\\passwd", "Data/Favorites.mdb"},
                                           std::pair{"\\Data\\..\\..\\x.mdb", "Data/Favorites.mdb"},
                                           std::pair{"C:\\Windows\\x.mdb", "Data/Favorites.mdb"},
                                           std::pair{"\\", "Data/Favorites.mdb"}));

// Compaction at shutdown.
class CompactionTest : public ::testing::Test {
protected:
    // Adds 2000 links spread over ten categories, c0 to c9 by index modulo 10, so each one holds
    // 200 links; one transaction keeps the setup quick. The store is closed before the tests so
    // none of them starts with this handle open, and linksBefore records the rows as read straight
    // from the file.
    void SetUp() override {
        ASSERT_TRUE(qg::platform::ensureProgramFolders());
        ASSERT_TRUE(store.openStore());
        ASSERT_TRUE(store.beginTransaction());
        for (int index = 0; index < 2000; ++index) {
            const QString number = QString::number(index);
            ASSERT_TRUE(
                store.addLink("c" + QString::number(index % 10), "name " + number, "http://x/" + number));
        }
        ASSERT_TRUE(store.commitTransaction());
        store.close();
        path = store.databasePath();
        folder = QFileInfo(path).path();
        linksBefore = storedLinks(path);
    }

    // The hash check proves the file's bytes are unchanged, and the listing proves no copy or
    // journal was left behind.
    void expectUnchangedAndNoStrayFile(const QByteArray& hashBefore) {
        EXPECT_EQ(fileHash(path), hashBefore);
        EXPECT_EQ(strayFiles(folder, {"Favorites.mdb"}), QStringList());
    }

    TempHome home;
    FavoritesStore store;
    QString path;
    QString folder;
    QList<StoredLink> linksBefore;
};

TEST_F(CompactionTest, ShrinksTheFileAndKeepsEveryRow) {
    FavoritesStore reopened;
    ASSERT_TRUE(reopened.openDatabase(path));
    // Deleting c1 removes 200 links and leaves free pages, so a compacted file has to be smaller.
    ASSERT_TRUE(reopened.deleteCategory("c1"));
    // A mode other than the default is set so the test can check that the compacted copy carries
    // it over.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const qint64 sizeBefore = QFileInfo(path).size();
    const QList<StoredLink> expected = storedLinks(path);

    EXPECT_EQ(reopened.closeAndCompact(), CompactOutcome::Done);
    EXPECT_LT(QFileInfo(path).size(), sizeBefore);
    EXPECT_EQ(storedLinks(path), expected);
    // Masks the owner, group and other bits of QFile::Permissions, leaving out the user bits that
    // depend on who runs the test.
    const QFile::Permissions ownerGroupOthers(0x7077);
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOthers,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(strayFiles(folder, {"Favorites.mdb"}), QStringList());
    ASSERT_TRUE(reopened.openDatabase(path));  // and the program's text rules still hold in the copy
    // Names are compared without regard to letter case, so "NAME 5" must find the one link called
    // "name 5".
    EXPECT_EQ(reopened.countLinksWithName("NAME 5"), 1);
}

TEST_F(CompactionTest, BothFilesAreCompleteWhenTheCopyTakesThePlace) {
    bool checked = false;
    // The replacement receives the compacted copy and the target; before the copy takes the
    // target's place, both must hold every row of the original.
    const auto replaceAfterChecking = [&](const QString& from, const QString& to) {
        EXPECT_EQ(QFileInfo(from).path(), folder);  // the same folder: the rename cannot cross devices
        EXPECT_EQ(storedLinks(from), linksBefore);
        EXPECT_EQ(storedLinks(to), linksBefore);
        checked = true;
        return replaceFileAtomically(from, to);
    };
    // compactDatabaseFile takes the replacement step as an optional function, which lets a test
    // look at both files or make that step fail.
    EXPECT_EQ(compactDatabaseFile(path, replaceAfterChecking), CompactOutcome::Done);
    EXPECT_TRUE(checked);
    EXPECT_EQ(storedLinks(path), linksBefore);
    EXPECT_EQ(strayFiles(folder, {"Favorites.mdb"}), QStringList());
}

TEST_F(CompactionTest, AFailedReplacementKeepsTheFileAndLeavesNoCopy) {
    const QByteArray before = fileHash(path);
    // A replacement that reports failure must leave the original byte for byte and have the
    // compacted copy removed.
    EXPECT_EQ(compactDatabaseFile(path, [](const QString&, const QString&) { return false; }),
              CompactOutcome::ReplacementFailed);
    expectUnchangedAndNoStrayFile(before);
}

TEST_F(CompactionTest, AFileLockedByAnotherProgramIsLeftAsItWas) {
    const QByteArray before = fileHash(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // An exclusive transaction on a second SQLite connection blocks the compaction's own access,
    // so it reports CompactionFailed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(compactDatabaseFile(path), CompactOutcome::CompactionFailed);
    // The other connection rolls back and closes before the hash is taken, so the comparison sees
    // the file as it was left.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    expectUnchangedAndNoStrayFile(before);
}

TEST_F(CompactionTest, AFileThatAnotherRunningProgramHoldsOpenIsNotReplaced) {
    FavoritesStore first;
    FavoritesStore second;  // a second instance of the program on the same file
    ASSERT_TRUE(first.openDatabase(path));
    ASSERT_TRUE(second.openDatabase(path));
    const QByteArray before = fileHash(path);
    // While the second store still has the file open, the first one's compaction is refused with
    // InUse and the file stays as it was.
    EXPECT_EQ(first.closeAndCompact(), CompactOutcome::InUse);
    expectUnchangedAndNoStrayFile(before);

    // The other instance's later changes land in the file, and the last one out compacts it.
    ASSERT_TRUE(second.addLink("late", "late", "http://late/"));
    // With the first store closed, the second is the last one out and compacts; its late link
    // survives, giving 2001 rows.
    EXPECT_EQ(second.closeAndCompact(), CompactOutcome::Done);
    EXPECT_EQ(storedLinks(path).size(), linksBefore.size() + 1);
}

TEST_F(CompactionTest, ALinkedDatabaseIsCompactedInItsRealPlace) {
    const QString link = home.root() + "/linked.mdb";
    // The database is reached through a symbolic link that lives outside its folder.
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(compactDatabaseFile(link), CompactOutcome::Done);
    // The link itself must still be a symbolic link, and the copy must have been made and removed
    // in the real file's folder.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(storedLinks(link), linksBefore);
    EXPECT_EQ(strayFiles(folder, {"Favorites.mdb"}), QStringList());
}

TEST_F(CompactionTest, WhatAKilledCompactionLeftIsRemovedAtTheNextOpen) {
    QString scratch;  // a real copy's name
    // This replacement fails on purpose, only to capture the name that a real compaction gives its
    // copy.
    EXPECT_EQ(compactDatabaseFile(path,
                                  [&](const QString& from, const QString&) {
                                      scratch = QFileInfo(from).fileName();
                                      return false;
                                  }),
              CompactOutcome::ReplacementFailed);
    ASSERT_TRUE(scratch.startsWith("Favorites.mdb.compact-"));
    // Planted leftovers: the captured name with its journal and WAL files, plus another name with
    // a six-character suffix and its shm file. The others differ by a three-character suffix,
    // another extension or another database's prefix, and opening must keep them.
    const QStringList leftovers{scratch, scratch + "-journal", scratch + "-wal",
                                "Favorites.mdb.compact-Ab12cD", "Favorites.mdb.compact-Ab12cD-shm"};
    // Names that no compaction of this file makes, in the order of a folder listing.
    const QStringList others{"Favorites.mdb.compact-abc", "Favorites.mdb.old", "Other.mdb.compact-abcdef"};
    for (const QString& name : leftovers + others) {
        ASSERT_TRUE(QFile::copy(path, folder + "/" + name));
    }

    FavoritesStore store;
    ASSERT_TRUE(store.openDatabase(path));
    EXPECT_EQ(strayFiles(folder, {"Favorites.mdb"}), others);
    // Opening still works on the original file: c1 holds 2000 / 10 = 200 links.
    EXPECT_EQ(store.listLinks("c1").size(), linksBefore.size() / 10);
}

TEST_F(CompactionTest, TheCopyOfACompactionInProgressIsKept) {
    bool checked = false;
    // Runs while the compaction is under way: a second instance must fail to open at once, and its
    // open must not remove the copy as a leftover, so the copy is the only stray file at that
    // point.
    const auto openDuringTheCompaction = [&](const QString& from, const QString& to) {
        FavoritesStore secondInstance;
        secondInstance.setUseLockPatience(std::chrono::milliseconds(0));
        EXPECT_FALSE(secondInstance.openDatabase(path));
        EXPECT_EQ(strayFiles(folder, {"Favorites.mdb"}), QStringList{QFileInfo(from).fileName()});
        EXPECT_EQ(storedLinks(from), linksBefore);
        checked = true;
        return replaceFileAtomically(from, to);
    };
    EXPECT_EQ(compactDatabaseFile(path, openDuringTheCompaction), CompactOutcome::Done);
    EXPECT_TRUE(checked);
    EXPECT_EQ(storedLinks(path), linksBefore);
}

TEST_F(CompactionTest, AMissingFileIsReportedAndNotCreated) {
    // A path with no file gives NoDatabase, and compaction does not create the file.
    EXPECT_EQ(compactDatabaseFile(folder + "/none.mdb"), CompactOutcome::NoDatabase);
    EXPECT_FALSE(QFileInfo::exists(folder + "/none.mdb"));
}

}  // namespace
