#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of one SQLite connection for the favorites file: prepared statements are cached by their
// text (a statement still in use is not handed out again) and every value is bound as a parameter.
// Statements compare text ignoring letter case through the folded columns and qg_fold (favorites_schema.h).
namespace qg::favorites {

class SqliteStatement;

class SqliteDatabase {
public:
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens a file that must already exist; never creates one. Null when the file is missing, is not a
    // database, or an older layout could not be upgraded (the file is then as it was). A database without
    // any table (a zero-length file) gets the favorites tables; an older layout is upgraded in one
    // transaction; a file of a newer layout than this program knows is opened read-only.
    static std::unique_ptr<SqliteDatabase> openExisting(const QString& path);

    // Makes a new database file with the two empty favorites tables. Fails when the file exists.
    static bool createEmpty(const QString& path);

    // Runs statements that take no values.
    bool execute(const char* sql);

    // A statement reset and unbound, ready for binding: the cached one, or, while that one is in use (a loop
    // over the same text inside another), a fresh one that lives as long as its use.
    SqliteStatement statement(const char* sql);

    QString lastError() const;
    sqlite3* handle() const { return db_; }
    // The file has a newer layout: the connection cannot change it.
    bool isReadOnly() const { return readOnly_; }

private:
    explicit SqliteDatabase(sqlite3* db, bool readOnly = false);
    static sqlite3* openHandle(const QString& path, int openFlags);
    std::optional<bool> hasTables();  // nothing when the file is not a database
    std::optional<int> schemaVersion();
    bool createSchema();
    bool upgradeSchema();

    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };

    sqlite3* db_;
    bool readOnly_;
    // Node-based: a use of a statement keeps a pointer to its entry's mark.
    std::unordered_map<std::string, CachedStatement> statements_;
};

// One use of a statement. A cached one is reset and marked free again when the use ends; one of its own
// (no mark) is finalized.
class SqliteStatement {
public:
    SqliteStatement(sqlite3_stmt* statement, bool* inUse) : statement_(statement), inUse_(inUse) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept
        : statement_(other.statement_), inUse_(other.inUse_), failed_(other.failed_) {
        other.statement_ = nullptr;
        other.inUse_ = nullptr;
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    bool isValid() const { return statement_ != nullptr; }

    // Binds text to the 1-based parameter; a null text is bound as the empty text.
    SqliteStatement& bind(int index, const QString& text);

    // Runs a statement that yields no rows. True when it ran to completion.
    bool run();

    // Steps to the next row. False at the end or on an error (see failed()).
    bool next();
    bool failed() const { return failed_; }

    QString text(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3_stmt* statement_;
    bool* inUse_;
    bool failed_ = false;
};

}  // namespace qg::favorites
