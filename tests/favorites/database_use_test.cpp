// Two running programs on one favorites file: a store opened while another program compacts the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "favorites/database_compaction.h"
#include "favorites/database_use_lock.h"
#include "favorites/favorites_store.h"
#include "favorites_fixture.h"
#include "platform/app_paths.h"

namespace {

using namespace qg::favorites;
using namespace std::chrono_literals;
using qg::testing::StoredLink;
using qg::testing::storedLinks;
using qg::testing::TempHome;

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {info.st_dev, info.st_ino};
}

// How many descriptors of this process are open on the file, whether or not a name still leads to it.
int descriptorsOn(const FileIdentity& file) {
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (identityOf(descriptors.filePath(entry)) == file) {
            ++count;
        }
    }
    return count;
}

class DatabaseUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qg::platform::ensureProgramFolders());
        FavoritesStore maker;
        ASSERT_TRUE(maker.openStore());
        ASSERT_TRUE(maker.addLink("old", "old", "http://old/"));
        path = maker.databasePath();
    }

    TempHome home;
    QString path;
};

TEST_F(DatabaseUseTest, AStoreOpenedDuringACompactionWaitsAndWorksOnTheCompactedFile) {
    const FileIdentity oldFile = identityOf(path);
    std::promise<void> replacing;
    std::future<void> replacingSeen = replacing.get_future();
    FileIdentity newFile;
    std::atomic<bool> openEnded = false;
    // The other program's shutdown: it holds the exclusive mark until its copy has taken the file's place.
    std::thread otherProgram([&] {
        const auto replaceOnceTheStoreWaits = [&](const QString& from, const QString& to) {
            newFile = identityOf(from);
            replacing.set_value();
            // The compaction's own descriptor and the waiting store's.
            while (descriptorsOn(oldFile) < 2 && !openEnded) {
                std::this_thread::sleep_for(5ms);
            }
            return replaceFileAtomically(from, to);
        };
        EXPECT_EQ(compactDatabaseFile(path, replaceOnceTheStoreWaits), CompactOutcome::Done);
    });
    replacingSeen.wait();

    FavoritesStore store;
    store.setUseLockPatience(60s);  // a bound for a broken test, not a wait that it relies on
    const bool opened = store.openDatabase(path);
    openEnded = true;
    otherProgram.join();
    ASSERT_TRUE(opened);
    EXPECT_EQ(store.openOutcome(), OpenOutcome::Opened);
    EXPECT_EQ(identityOf(path), newFile);
    EXPECT_EQ(descriptorsOn(oldFile), 0);  // nothing is left on the replaced file

    ASSERT_TRUE(store.addLink("new", "new", "http://new/"));
    store.close();
    EXPECT_EQ(storedLinks(path),
              (QList<StoredLink>{{"old", "old", "http://old/"}, {"new", "new", "http://new/"}}));
}

TEST_F(DatabaseUseTest, AStoreIsRefusedWhileACompactionOutlastsItsPatience) {
    const auto openDuringTheCompaction = [&](const QString& from, const QString& to) {
        FavoritesStore store;
        store.setUseLockPatience(0ms);
        EXPECT_FALSE(store.openDatabase(path));
        EXPECT_EQ(store.openOutcome(), OpenOutcome::InUse);
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.addLink("lost", "lost", "http://lost/"));
        EXPECT_EQ(store.closeAndCompact(), CompactOutcome::InUse);  // nor does its shutdown touch the file
        return replaceFileAtomically(from, to);
    };
    EXPECT_EQ(compactDatabaseFile(path, openDuringTheCompaction), CompactOutcome::Done);

    FavoritesStore later;  // the compaction is over: the next start opens the file
    ASSERT_TRUE(later.openDatabase(path));
    EXPECT_EQ(later.listLinks("old").size(), 1);
}

TEST_F(DatabaseUseTest, AnotherProgramsExclusiveMarkIsWaitedForOnlyUpToThePatience) {
    {
        const std::unique_ptr<DatabaseUseLock> compacting = DatabaseUseLock::exclusive(path);
        ASSERT_NE(compacting, nullptr);
        const DatabaseUseLock::SharedUse refused = DatabaseUseLock::shared(path, 100ms);
        EXPECT_EQ(refused.lock, nullptr);
        EXPECT_TRUE(refused.heldElsewhere);
    }
    const DatabaseUseLock::SharedUse taken = DatabaseUseLock::shared(path, 0ms);
    EXPECT_NE(taken.lock, nullptr);
    const DatabaseUseLock::SharedUse missing = DatabaseUseLock::shared(path + ".none", 0ms);
    EXPECT_EQ(missing.lock, nullptr);
    EXPECT_FALSE(missing.heldElsewhere);  // no file is not "in use"
}

}  // namespace
