/*
 * Owns one SQLite connection to the favorites file and hands out statements from a cache keyed by
 * their SQL text. openExisting opens the file, probes it with a first statement, then creates,
 * upgrades, opens read-only or keeps the layout depending on user_version against kSchemaVersion.
 * createEmpty builds a new file under a scratch name and renames it. A SqliteStatement holds a
 * pointer to its cache entry's in-use mark and, when destroyed, resets and frees the cached
 * statement or finalizes its own. Every SqliteStatement has to end before its SqliteDatabase,
 * because the destructor finalizes the cached statements and closes the connection.
 */
#include "favorites/sqlite_database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "favorites/favorites_schema.h"
#include "favorites/file_system_names.h"

namespace qg::favorites {

SqliteDatabase::SqliteDatabase(sqlite3* db, bool readOnly) : db_(db), readOnly_(readOnly) {}

SqliteDatabase::~SqliteDatabase() {
    // Cached statements are finalized before the close, since a connection with statements still
    // open is not closed.
    for (const auto& [sql, cached] : statements_) {
        sqlite3_finalize(cached.statement);
    }
    sqlite3_close(db_);
}

sqlite3* SqliteDatabase::openHandle(const QString& path, int openFlags) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // The connection is opened without its own mutex, so one thread at a time may use it. SQLite
    // can return a handle even on failure, hence the close.
    if (sqlite3_open_v2(name.constData(), &db, openFlags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Statements rely on the text functions registered here; a connection without them is closed
    // and not returned.
    if (!registerTextFunctions(db)) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openExisting(const QString& path) {
    // Checked first so that a missing path fails here rather than in SQLite.
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    sqlite3* handle = openHandle(path, SQLITE_OPEN_READWRITE);
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle));
    // SQLite reads the file lazily: a file that is not a database shows up at the first statement.
    const std::optional<bool> hasTables = database->hasTables();
    if (!hasTables.has_value()) {
        return nullptr;
    }
    if (!*hasTables) {
        // An existing file with no tables at all, for example zero bytes long, gets the current
        // schema.
        return database->createSchema() ? std::move(database) : nullptr;
    }
    const std::optional<int> version = database->schemaVersion();
    if (!version.has_value()) {
        return nullptr;
    }
    if (*version > kSchemaVersion) {
        // A later program's layout: read what this one understands, change nothing.
        database.reset();
        sqlite3* readOnly = openHandle(path, SQLITE_OPEN_READONLY);
        return readOnly == nullptr ? nullptr
                                   : std::unique_ptr<SqliteDatabase>(new SqliteDatabase(readOnly, true));
    }
    if (*version < kSchemaVersion) {
        return database->upgradeSchema() ? std::move(database) : nullptr;
    }
    // Rows that another tool added or changed; when the file is busy they wait for the next open.
    fillMissingFoldedText(database->handle());
    return database;
}

bool SqliteDatabase::createEmpty(const QString& path) {
    const QFileInfo target(path);
    // Fails when the target exists or its folder is missing.
    if (target.exists() || !target.dir().exists()) {
        return false;
    }
    // Built under a temporary name and renamed, so that a half-made file never carries the real name.
    QTemporaryFile scratch(target.dir().filePath(target.fileName() + QStringLiteral(".new-XXXXXX")));
    if (!scratch.open()) {
        return false;
    }
    // The scratch file only reserves a unique name; SQLite opens it by that name.
    scratch.close();
    bool made = false;
    if (sqlite3* handle = openHandle(scratch.fileName(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
        // The connection closes at the end of this scope, before the rename.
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
    // After a successful rename, the scratch object must no longer try to delete the file it
    // created.
    scratch.setAutoRemove(false);
    return true;
}

std::optional<bool> SqliteDatabase::hasTables() {
    // On a file that is not a database this first statement fails, and next() returns false.
    SqliteStatement probe = statement("select count(*) from sqlite_master");
    if (!probe.next()) {
        return std::nullopt;
    }
    return probe.integer(0) > 0;
}

std::optional<int> SqliteDatabase::schemaVersion() {
    // A fresh database reports 0 here.
    SqliteStatement probe = statement("PRAGMA user_version");
    if (!probe.next()) {
        return std::nullopt;
    }
    return int(probe.integer(0));
}

bool SqliteDatabase::createSchema() {
    if (!execute("BEGIN")) {
        return false;
    }
    // The whole schema text runs within one transaction, so a failure leaves no partial tables.
    if (!execute(currentSchemaSql())) {
        execute("ROLLBACK");
        return false;
    }
    return execute("COMMIT");
}

bool SqliteDatabase::upgradeSchema() {
    // Immediate: no other writer can slip in between the old layout read and the new one written.
    if (!execute("BEGIN IMMEDIATE")) {
        return false;
    }
    // A failed commit is also rolled back, leaving the version 1 layout untouched.
    if (!upgradeFromVersion1(db_) || !execute("COMMIT")) {
        execute("ROLLBACK");
        return false;
    }
    return true;
}

bool SqliteDatabase::execute(const char* sql) {
    // Runs every statement in the text with no row callback; the reason for a failure is available
    // only through lastError().
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::statement(const char* sql) {
    const auto found = statements_.find(sql);
    if (found != statements_.end() && !found->second.inUse) {
        found->second.inUse = true;
        return SqliteStatement(found->second.statement, &found->second.inUse);
    }
    // A new statement is cached only when no entry exists for the text; when the cached one is
    // busy, the new one is used once and finalized.
    const bool cache = found == statements_.end();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, cache ? SQLITE_PREPARE_PERSISTENT : 0, &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        // An invalid use: run() and next() on it return false and set failed().
        return SqliteStatement(nullptr, nullptr);
    }
    if (!cache) {
        return SqliteStatement(prepared, nullptr);  // the cached one is busy: this use gets its own
    }
    // Map nodes do not move on later inserts, so the pointer to inUse stays valid for as long as
    // the entry exists.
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
    // Reset and clearing of bindings make the next user start before the first row with no
    // leftover values.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *inUse_ = false;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
    if (statement_ != nullptr) {
        const QByteArray utf8 = text.toUtf8();
        // A null QString is bound as empty text of length 0, not as SQL NULL. SQLITE_TRANSIENT
        // makes SQLite copy the bytes, since utf8 ends with this block.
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
    // Rows are stepped past until the statement ends; only SQLITE_DONE counts as success.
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
    // The text is fetched before its byte count, so the count matches the UTF-8 form that was
    // returned.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(statement_, column));
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

}  // namespace qg::favorites
