// The favorites file as other SQLite tools see it, and its upgrade from the layout that needed this
// program's collation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "favorites/favorites_store.h"
#include "favorites_fixture.h"
#include "utf8_text.h"
#include "test_files.h"

namespace {

using qg::testing::fileHash;

using namespace qg::favorites;
using qg::testing::storedCategoryRows;
using qg::testing::StoredLink;
using qg::testing::storedLinks;
using qg::testing::StoreFixture;
using qg::testing::u8;

// The layout that version 1 of the program wrote, with its own collation.
constexpr const char* kVersion1Schema = R"sql(
CREATE TABLE Favorites (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    目录分类 TEXT NOT NULL DEFAULT '' COLLATE qg_nocase CHECK (length(目录分类) <= 50),
    地址 TEXT NOT NULL DEFAULT '' COLLATE qg_nocase CHECK (length(地址) <= 255),
    名称 TEXT NOT NULL DEFAULT '' COLLATE qg_nocase CHECK (length(名称) <= 200),
    热度 INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE 目录分类库 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    目录分类 TEXT NOT NULL DEFAULT '' COLLATE qg_nocase CHECK (length(目录分类) <= 50)
);
CREATE INDEX Favorites_目录分类 ON Favorites (目录分类);
CREATE INDEX Favorites_地址 ON Favorites (地址);
CREATE INDEX Favorites_名称 ON Favorites (名称);
CREATE INDEX 目录分类库_目录分类 ON 目录分类库 (目录分类);
PRAGMA user_version = 1;
)sql";

// Registered under the name qg_nocase. It compares the two UTF-8 values as QStrings ignoring case,
// so it folds É to é, which SQLite's built-in NOCASE, limited to ASCII, does not. Its first
// argument is unused.
int version1Compare(void*, int length1, const void* data1, int length2, const void* data2) {
    return QString::fromUtf8(static_cast<const char*>(data1), length1)
        .compare(QString::fromUtf8(static_cast<const char*>(data2), length2), Qt::CaseInsensitive);
}

// A connection of the test's own; with the version 1 collation when asked.
class RawDatabase {
public:
    // The version 1 tables name qg_nocase, so statements that touch their columns need it
    // registered on this connection.
    explicit RawDatabase(const QString& path, bool withVersion1Collation = false) {
        sqlite3_open(QFile::encodeName(path).constData(), &db_);
        if (withVersion1Collation) {
            sqlite3_create_collation(db_, "qg_nocase", SQLITE_UTF8, nullptr, version1Compare);
        }
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    bool execute(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Binds the values to ?1, ?2 and on, in list order. SQLITE_TRANSIENT makes SQLite copy each
    // text before the buffer goes out of scope. The result is true only when the step ends with
    // DONE, so a statement that returns rows gives false.
    bool execute(const char* sql, const QStringList& values) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        for (int index = 0; index < values.size(); ++index) {
            const QByteArray utf8 = values[index].toUtf8();
            sqlite3_bind_text(statement, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return done;
    }
    // The first column of the first row, or -1 when the statement yields no row.
    qint64 integer(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

// The sqlite3 shell's output of the statements, or a note of its failure.
QString runShell(const QString& databasePath, const QString& statements) {
    // The statements go to the shell as one argument, and -bail stops at the first error. A
    // timeout of 30 seconds or a nonzero exit turns into a note with the shell's error text, so
    // the comparison that uses it fails and shows why.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), databasePath, statements});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0) {
        return QStringLiteral("(sqlite3 failed) ") + QString::fromUtf8(shell.readAllStandardError());
    }
    // Trimmed, so the shell's trailing newline does not enter the comparisons.
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
            GTEST_SKIP() << "the sqlite3 shell is not installed (scripts/install-deps.sh)";
        }
        ASSERT_TRUE(store().isOpen());
    }
    FavoritesStore& store() { return fixture.store; }
    QString path() const { return fixture.databasePath(); }

    // Replaces the store's file by one of version 1: mixed-case CJK and Latin names, categories differing
    // only in case, and a deleted last link, so the counter is ahead of the highest number.
    void writeVersion1File() {
        // The store closes first so that the file can be removed and written afresh. old closes it
        // again when the method returns.
        store().close();
        ASSERT_TRUE(QFile::remove(path()));
        RawDatabase old(path(), true);
        ASSERT_TRUE(old.execute(kVersion1Schema));
        // The first two categories differ only in letter case.
        for (const char* category : {"新闻 News", "新闻 NEWS", "Café 咖啡"}) {
            ASSERT_TRUE(old.execute("insert into 目录分类库 (目录分类) values (?1)", {u8(category)}));
        }
        // The second link names its category in lower case, so it belongs with Café 咖啡 only when
        // case is ignored.
        const char* links[][3] = {{"新闻 News", "Été 夏天", "http://Example.com/Été"},
                                  {"café 咖啡", "ΣΟΦΙΑ 智慧", "HTTP://SOFIA.example/"},
                                  {"Café 咖啡", "Ärger 麻烦", "http://ärger.example/"},
                                  {"新闻 NEWS", "Gone 去", "http://gone.example/"}};
        for (const auto& link : links) {
            ASSERT_TRUE(old.execute("insert into Favorites (目录分类, 名称, 地址) values (?1, ?2, ?3)",
                                    {u8(link[0]), u8(link[1]), u8(link[2])}));
        }
        // 'ÉTÉ 夏天' matches the stored 'Été 夏天' only through qg_nocase folding É, so that link's 热度
        // becomes 7.
        ASSERT_TRUE(
            old.execute("update Favorites set 热度 = 7 where 名称 = 'ÉTÉ 夏天'"));  // the old collation
        // AUTOINCREMENT keeps the counter at 4 after this delete, so the next link gets 5, not 4.
        ASSERT_TRUE(old.execute("delete from Favorites where 编号 = 4"));
    }

    StoreFixture fixture;
};

TEST_F(SchemaTest, TheShellReadsWritesAndChecksTheFileAndTheProgramSeesItsChanges) {
    ASSERT_TRUE(store().addCategory(u8("Café")));
    ASSERT_TRUE(store().addLink(u8("Café"), u8("Été 夏天"), u8("http://É.example/")));
    store().close();

    // The select runs before the shell's insert, so it prints only the program's link, followed by
    // the integrity check's ok. The insert and update print nothing.
    EXPECT_EQ(runShell(path(),
                       u8("select 名称, 地址 from Favorites;"
                          "insert into Favorites (目录分类, 名称, 地址) values ('Café', 'Shell 外壳', 'x:');"
                          "update Favorites set 名称 = 'Hiver 冬天' where 名称 = 'Été 夏天';"
                          "PRAGMA integrity_check;")),
              u8("Été 夏天|http://É.example/\nok"));

    // The shell filled no folded copies: the next open does, so its rows are found ignoring case.
    ASSERT_TRUE(store().openDatabase(path()));
    // The shell's insert and rename are both found ignoring case, and the old name no longer
    // counts.
    EXPECT_EQ(store().countLinksWithName(u8("SHELL 外壳")), 1);
    EXPECT_EQ(store().countLinksWithName(u8("hiver 冬天")), 1);
    EXPECT_EQ(store().countLinksWithName(u8("été 夏天")), 0);
    // CAFÉ covers the program's renamed link and the shell's row: 2.
    EXPECT_EQ(store().listLinks(u8("CAFÉ")).size(), 2);
    store().close();
    EXPECT_EQ(runShell(path(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

TEST_F(SchemaTest, AVersion1FileIsUpgradedAtTheFirstOpenKeepingEveryRow) {
    writeVersion1File();
    // Both snapshots are read from the file before the store opens it, so they show the rows as
    // version 1 left them.
    const QList<StoredLink> links = storedLinks(path());
    const QStringList categories = storedCategoryRows(path());
    ASSERT_EQ(links.size(), 3);

    ASSERT_TRUE(store().openDatabase(path()));
    EXPECT_FALSE(store().isReadOnly());
    EXPECT_EQ(storedLinks(path()), links);
    EXPECT_EQ(storedCategoryRows(path()), categories);
    // The three category rows list as two: the two case variants of 新闻 show once.
    EXPECT_EQ(store().listCategories(), QStringList({u8("Café 咖啡"), u8("新闻 News")}));
    // Links filed under café 咖啡 and under Café 咖啡 are both found: 2.
    EXPECT_EQ(store().listLinks(u8("CAFÉ 咖啡")).size(), 2);
    EXPECT_EQ(store().countLinksWithName(u8("été 夏天")), 1);
    EXPECT_EQ(store().countLinksWithAddress(u8("http://ÄRGER.example/")), 1);
    EXPECT_TRUE(store().categoryExists(u8("新闻 news")));
    ASSERT_TRUE(store().addLink(u8("新闻 News"), u8("New 新"), QStringLiteral("http://new.example/")));
    store().close();

    // The deleted number 4 is not given again, and the file needs nothing of the program.
    EXPECT_EQ(runShell(path(), QStringLiteral("PRAGMA user_version; select max(编号) from Favorites;"
                                              "select count(*) from sqlite_master where sql like '%qg_%';"
                                              "PRAGMA integrity_check;")),
              QStringLiteral("2\n5\n0\nok"));
}

TEST_F(SchemaTest, AnUpgradeThatCannotCommitLeavesTheFileAsItWas) {
    writeVersion1File();
    const QByteArray before = fileHash(path());
    {
        // Another reader keeps the file from being written.
        RawDatabase reader(path());
        // BEGIN is deferred; the count below starts the read and holds a shared lock until the
        // reader is destroyed, so the upgrade cannot commit.
        ASSERT_TRUE(reader.execute("BEGIN"));
        // 7 schema entries: the two tables, the four indexes and sqlite_sequence.
        ASSERT_EQ(reader.integer("select count(*) from sqlite_master"), 7);
        EXPECT_FALSE(store().openDatabase(path()));
        EXPECT_EQ(fileHash(path()), before);
    }
    // Once the reader is gone, the same file opens, upgrades, and still finds its rows ignoring
    // case.
    ASSERT_TRUE(store().openDatabase(path()));
    EXPECT_EQ(store().countLinksWithName(u8("ärger 麻烦")), 1);
}

TEST_F(SchemaTest, AFileOfANewerVersionIsOpenedReadOnlyAndNeverChanged) {
    ASSERT_TRUE(store().addCategory(u8("Café")));
    ASSERT_TRUE(store().addLink(u8("Café"), u8("Été"), QStringLiteral("http://e.example/")));
    store().close();
    // The file is marked with a version above the 2 that the upgrade writes.
    ASSERT_TRUE(RawDatabase(path()).execute("PRAGMA user_version = 3"));
    const QByteArray before = fileHash(path());

    ASSERT_TRUE(store().openDatabase(path()));
    EXPECT_TRUE(store().isReadOnly());
    EXPECT_EQ(store().listLinks(u8("CAFÉ")).size(), 1);
    EXPECT_FALSE(store().addLink(u8("Café"), u8("Hiver"), QStringLiteral("http://h.example/")));
    EXPECT_FALSE(store().addCategory(u8("Neu")));
    EXPECT_FALSE(store().recordVisit(u8("Café"), u8("Été")));
    // Compaction is refused as ReadOnly, and the file's hash proves that no write reached it.
    EXPECT_EQ(store().closeAndCompact(), CompactOutcome::ReadOnly);
    EXPECT_EQ(fileHash(path()), before);
}

}  // namespace
