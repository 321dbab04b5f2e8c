#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of one SQLite connection for the favorites file: prepared statements are cached by their
// text, every value is bound as a parameter, and text comparison ignores letter case for every letter
// through the collation "qg_nocase" that the schema's text columns use.
namespace qg::favorites {

class SqliteStatement;

class SqliteDatabase {
public:
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens a file that must already exist; never creates one. Null when the file is missing or is not a
    // database. A database without any table (a zero-length file) gets the favorites tables.
    static std::unique_ptr<SqliteDatabase> openExisting(const QString& path);

    // Makes a new database file with the two empty favorites tables. Fails when the file exists.
    static bool createEmpty(const QString& path);

    // Runs statements that take no values.
    bool execute(const char* sql);

    // A cached statement, reset and unbound, ready for binding.
    SqliteStatement statement(const char* sql);

    QString lastError() const;
    sqlite3* handle() const { return db_; }

private:
    explicit SqliteDatabase(sqlite3* db);
    static sqlite3* openHandle(const QString& path, bool create);
    std::optional<bool> hasTables();  // nothing when the file is not a database
    bool createSchema();

    sqlite3* db_;
    QHash<QByteArray, sqlite3_stmt*> statements_;
};

// One use of a cached statement; resets it when it goes out of scope.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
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
    bool failed_ = false;
};

}  // namespace qg::favorites
