#include "favorites/sqlite_database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "favorites/file_system_names.h"

namespace qg::favorites {

namespace {

// The empty favorites database: the two tables of the original file format with their column limits, in
// their column order. The indexes only speed up the look-ups by category, name and address.
constexpr const char* kSchema = R"sql(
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

constexpr unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Orders texts by their case-folded form, like QString::compare with Qt::CaseInsensitive, so that É = é and
// Ä = ä. ASCII texts take a byte loop that gives the same order without decoding.
int compareIgnoringCase(void*, int length1, const void* data1, int length2, const void* data2) {
    const auto* a = static_cast<const unsigned char*>(data1);
    const auto* b = static_cast<const unsigned char*>(data2);
    const int common = std::min(length1, length2);
    int index = 0;
    for (; index < common; ++index) {
        if ((a[index] | b[index]) & 0x80) {
            break;
        }
        const unsigned char foldedA = asciiLower(a[index]);
        const unsigned char foldedB = asciiLower(b[index]);
        if (foldedA != foldedB) {
            return foldedA < foldedB ? -1 : 1;
        }
    }
    if (index == common) {
        return length1 == length2 ? 0 : (length1 < length2 ? -1 : 1);
    }
    const QString textA = QString::fromUtf8(reinterpret_cast<const char*>(a), length1);
    const QString textB = QString::fromUtf8(reinterpret_cast<const char*>(b), length2);
    const int result = textA.compare(textB, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace

SqliteDatabase::SqliteDatabase(sqlite3* db) : db_(db) {}

SqliteDatabase::~SqliteDatabase() {
    for (const auto& [sql, cached] : statements_) {
        sqlite3_finalize(cached.statement);
    }
    sqlite3_close(db_);
}

sqlite3* SqliteDatabase::openHandle(const QString& path, bool create) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_create_collation_v2(db, "qg_nocase", SQLITE_UTF8, nullptr, compareIgnoringCase, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openExisting(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    sqlite3* handle = openHandle(path, false);
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle));
    // SQLite reads the file lazily: a file that is not a database shows up at the first statement.
    const std::optional<bool> hasTables = database->hasTables();
    if (!hasTables.has_value()) {
        return nullptr;
    }
    if (!*hasTables && !database->createSchema()) {
        return nullptr;
    }
    return database;
}

bool SqliteDatabase::createEmpty(const QString& path) {
    const QFileInfo target(path);
    if (target.exists() || !target.dir().exists()) {
        return false;
    }
    // Built under a temporary name and renamed, so that a half-made file never carries the real name.
    QTemporaryFile scratch(target.dir().filePath(target.fileName() + QStringLiteral(".new-XXXXXX")));
    if (!scratch.open()) {
        return false;
    }
    scratch.close();
    bool made = false;
    if (sqlite3* handle = openHandle(scratch.fileName(), true)) {
        SqliteDatabase database(handle);
        made = database.createSchema();
    }
    if (!made) {
        return false;
    }
    std::error_code error;
    std::filesystem::rename(toFileSystemPath(scratch.fileName()), toFileSystemPath(path), error);
    if (error) {
        return false;
    }
    scratch.setAutoRemove(false);
    return true;
}

std::optional<bool> SqliteDatabase::hasTables() {
    SqliteStatement probe = statement("select count(*) from sqlite_master");
    if (!probe.next()) {
        return std::nullopt;
    }
    return probe.integer(0) > 0;
}

bool SqliteDatabase::createSchema() {
    if (!execute("BEGIN")) {
        return false;
    }
    if (!execute(kSchema)) {
        execute("ROLLBACK");
        return false;
    }
    return execute("COMMIT");
}

bool SqliteDatabase::execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::statement(const char* sql) {
    const auto found = statements_.find(sql);
    if (found != statements_.end() && !found->second.inUse) {
        found->second.inUse = true;
        return SqliteStatement(found->second.statement, &found->second.inUse);
    }
    const bool cache = found == statements_.end();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, cache ? SQLITE_PREPARE_PERSISTENT : 0, &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        return SqliteStatement(nullptr, nullptr);
    }
    if (!cache) {
        return SqliteStatement(prepared, nullptr);  // the cached one is busy: this use gets its own
    }
    CachedStatement& cached = statements_[sql];
    cached = CachedStatement{prepared, true};
    return SqliteStatement(prepared, &cached.inUse);
}

QString SqliteDatabase::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

SqliteStatement::~SqliteStatement() {
    if (statement_ == nullptr) {
        return;
    }
    if (inUse_ == nullptr) {
        sqlite3_finalize(statement_);
        return;
    }
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *inUse_ = false;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
    if (statement_ != nullptr) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement_, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    return *this;
}

bool SqliteStatement::run() {
    if (statement_ == nullptr) {
        failed_ = true;
        return false;
    }
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW) {
        result = sqlite3_step(statement_);
    }
    failed_ = result != SQLITE_DONE;
    return !failed_;
}

bool SqliteStatement::next() {
    if (statement_ == nullptr) {
        failed_ = true;
        return false;
    }
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    failed_ = result != SQLITE_DONE;
    return false;
}

QString SqliteStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(statement_, column));
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

}  // namespace qg::favorites
