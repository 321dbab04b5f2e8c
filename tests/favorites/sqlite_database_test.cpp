// The connection under the favorites store: uses of one statement text inside each other.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

#include "favorites/sqlite_database.h"
#include "favorites_fixture.h"
#include "temp_home.h"

namespace {

using qg::favorites::SqliteDatabase;
using qg::favorites::SqliteStatement;

// The helper and both tests prepare this same text, so nested and consecutive uses of one
// statement text are what the tests exercise.
constexpr const char* kNamesIn = "select 名称 from Favorites where 目录分类=?1 order by 编号";

class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = home.root() + "/links.mdb";
        ASSERT_TRUE(SqliteDatabase::createEmpty(path));
        database = SqliteDatabase::openExisting(path);
        ASSERT_NE(database, nullptr);
        // The category of each row is the first letter of its name: "a" holds a1, a2 and a3, and
        // "b" holds b1 and b2.
        for (const char* name : {"a1", "a2", "a3", "b1", "b2"}) {
            ASSERT_TRUE(database->statement("insert into Favorites (目录分类, 名称) values (?1, ?2)")
                            .bind(1, QString(name[0]))
                            .bind(2, name)
                            .run());
        }
    }

    QStringList namesIn(const QString& category) {
        QStringList names;
        SqliteStatement statement = database->statement(kNamesIn);
        statement.bind(1, category);
        while (statement.next()) {
            names.append(statement.text(0));
        }
        EXPECT_FALSE(statement.failed());
        return names;
    }

    // Walks every statement prepared on the connection with sqlite3_next_stmt, to see whether
    // nested uses leave extra ones behind.
    int preparedStatements() const {
        int count = 0;
        for (sqlite3_stmt* statement = sqlite3_next_stmt(database->handle(), nullptr); statement != nullptr;
             statement = sqlite3_next_stmt(database->handle(), statement)) {
            ++count;
        }
        return count;
    }

    qg::testing::TempHome home;
    std::unique_ptr<SqliteDatabase> database;
};

TEST_F(SqliteDatabaseTest, ALoopInsideALoopOverTheSameStatementSeesEveryRow) {
    // One use before counting, so the count taken next already includes whatever a first use of
    // kNamesIn leaves prepared.
    namesIn("a");
    const int preparedBefore = preparedStatements();
    QStringList outerNames;
    QStringList innerNames;
    SqliteStatement outer = database->statement(kNamesIn);
    outer.bind(1, "a");
    while (outer.next()) {
        outerNames.append(outer.text(0));
        innerNames.append(namesIn("b").join(','));
        innerNames.append(namesIn("a").join(','));  // the outer loop's own rows, from the start
    }
    EXPECT_FALSE(outer.failed());
    EXPECT_EQ(outerNames, QStringList({"a1", "a2", "a3"}));
    // Each of the three outer rows adds two inner results, six entries in all.
    EXPECT_EQ(innerNames, QStringList({"b1,b2", "a1,a2,a3", "b1,b2", "a1,a2,a3", "b1,b2", "a1,a2,a3"}));
    EXPECT_EQ(preparedStatements(), preparedBefore);  // the inner loops' own statements are gone
}

TEST_F(SqliteDatabaseTest, AStatementServesAgainUnboundOnceItsUseEnds) {
    {
        SqliteStatement first = database->statement(kNamesIn);
        first.bind(1, "a");
        ASSERT_TRUE(first.next());  // left in the middle of its rows
        // Both the moved-from and the moved-to statement end with this block while in the middle
        // of their rows.
        SqliteStatement moved = std::move(first);
        ASSERT_TRUE(moved.next());
    }
    // A later use of the same text starts from the first row, with its own binding.
    EXPECT_EQ(namesIn("b"), QStringList({"b1", "b2"}));
    EXPECT_TRUE(namesIn("").isEmpty());  // the earlier binding is gone
}

}  // namespace
