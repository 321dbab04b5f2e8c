/*
 * Test helpers that read the favorites database file directly through SQLite, so tests check rows
 * as stored rather than as the store reports them. The file-local `readRows` opens its own
 * read-only connection, runs one query and turns each row into a value through a callback.
 * `storedLinks` and `storedCategoryRows` are single queries over it, ordered by the row number
 * column. `StoreFixture` creates the program folders before opening the store, so each fixture
 * starts with an empty store under its temporary home.
 */
#include "favorites_fixture.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <ostream>

#include "favorites/store_location.h"
#include "platform/app_paths.h"

namespace qg::testing {

namespace {

// Any failure to open or prepare gives an empty list, not an error. Finalizing a null statement
// and closing a null or failed handle are no-ops in SQLite, so cleanup runs on every path.
template <typename Row>
QList<Row> readRows(const QString& databasePath, const char* sql, Row (*read)(sqlite3_stmt*)) {
    QList<Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            // A step error ends the loop quietly, returning the rows read so far.
            while (sqlite3_step(statement) == SQLITE_ROW) {
                rows.append(read(statement));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Passing the byte count keeps text past an embedded NUL. A NULL column gives a null pointer with
// 0 bytes, which becomes an empty string.
QString column(sqlite3_stmt* statement, int index) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                             sqlite3_column_bytes(statement, index));
}

}  // namespace

QList<StoredLink> storedLinks(const QString& databasePath) {
    return readRows<StoredLink>(
        databasePath, "select 目录分类, 名称, 地址, 热度 from Favorites order by 编号",
        [](sqlite3_stmt* row) {
            return StoredLink{column(row, 0), column(row, 1), column(row, 2), sqlite3_column_int64(row, 3)};
        });
}

QStringList storedCategoryRows(const QString& databasePath) {
    return readRows<QString>(databasePath, "select 目录分类 from 目录分类库 order by 编号",
                             [](sqlite3_stmt* row) { return column(row, 0); });
}

// The folders must exist before `openStore` can create the file. Both results are ignored here, so
// tests check `store.isOpen()` themselves.
StoreFixture::StoreFixture() {
    platform::ensureProgramFolders();
    store.openStore();
}

// Uses the default location rather than asking the store.
QString StoreFixture::databasePath() const {
    return favorites::defaultDatabasePath();
}

void PrintTo(const StoredLink& link, std::ostream* out) {
    *out << "{" << link.category.toStdString() << ", " << link.name.toStdString() << ", "
         << link.address.toStdString() << ", " << link.visits << "}";
}

}  // namespace qg::testing

// Declared outside `qg::testing` so argument-dependent lookup for `QString`, a global-namespace
// type, finds it.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
