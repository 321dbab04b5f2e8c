#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

#include "favorites/database_compaction.h"

namespace qg::favorites {

class DatabaseUseLock;
class SqliteDatabase;

struct FavoriteLink {
    QString category;
    QString name;
    QString address;
    qint64 visits = 0;
};

enum class OpenOutcome {
    Opened,
    Failed,  // no file at the path, or not a database
    InUse,   // another running program kept the file to itself (a compaction) for longer than the patience
};

enum class RenameResult { Done, FirstStatementFailed, SecondStatementFailed };
enum class UpdateLinkResult { Done, StatementFailed, NameTaken, AddressTaken };

// The favorites database: categories (table 目录分类库) and links (table Favorites) in one SQLite file,
// held open by one connection from start-up to shutdown. Values are always bound as parameters, text
// equality ignores letter case for every letter, and the column limits (目录分类 50, 地址 255, 名称 200
// characters) make a statement with a longer value fail. Shows no messages: callers turn results into them.
// On a store that is not open every operation fails, counts are -1 and lists are empty.
class FavoritesStore {
public:
    FavoritesStore();
    ~FavoritesStore();
    FavoritesStore(const FavoritesStore&) = delete;
    FavoritesStore& operator=(const FavoritesStore&) = delete;

    // Start-up: reads the location from system.ini ("设置" / "数据库位置"), resets it there to
    // "\Data\Favorites.mdb" for the next start, makes the empty database at the default place when no file
    // is at the location, and opens the location. True when the connection is open; callers may ignore it.
    bool openStore();

    // Opens an existing database file; a missing file is not created. Any open connection is closed first.
    bool openDatabase(const QString& path);
    // Why the last openStore or openDatabase failed.
    OpenOutcome openOutcome() const { return openOutcome_; }
    // For the user: each file the last openStore or openDatabase could not open or write, named with the
    // reason, one per line; empty when all was well. An open that found the file in use says nothing here.
    QString fileProblems() const { return fileProblems_; }
    // How long an open waits for another program's compaction of the file to end.
    void setUseLockPatience(std::chrono::milliseconds patience) { useLockPatience_ = patience; }

    bool isOpen() const;
    // The last open found a file of a newer program: reads work, every change fails, and compaction
    // leaves the file alone.
    bool isReadOnly() const { return readOnly_; }
    QString databasePath() const { return databasePath_; }

    // Shutdown: the two halves, and both in one call.
    void close();
    CompactOutcome compact();
    CompactOutcome closeAndCompact();

    // StoreTransaction: at most one open at a time; begin fails while one is open.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const;

    // Distinct category names (names equal but for letter case are one category), ordered by name.
    QStringList listCategories();
    // The links of a category, ascending by 名称.
    QList<FavoriteLink> listLinks(const QString& category);
    bool categoryExists(const QString& name);
    int countCategories(const QString& name);
    bool addCategory(const QString& name);
    // Renames every row of the category and moves its links; onto an existing name this merges the two.
    RenameResult renameCategory(const QString& oldName, const QString& newName);
    // Deletes the category with all its links.
    bool deleteCategory(const QString& name);

    bool addLink(const QString& category, const QString& name, const QString& address);
    int countLinksWithName(const QString& name);
    int countLinksWithAddress(const QString& address);
    // Changes every link with the old name and address; undone when the new name or address is then
    // carried by two or more links.
    UpdateLinkResult updateLink(const QString& oldName, const QString& oldAddress, const QString& newName,
                                const QString& newAddress);
    bool deleteLink(const QString& category, const QString& name, const QString& address);
    bool recordVisit(const QString& category, const QString& name);

private:
    int count(const char* sql, const QString& value);
    bool run(const char* sql, std::initializer_list<QString> values);
    // The own transaction of a multi-statement operation; a savepoint nests inside a caller's transaction.
    bool beginOwn();
    bool commitOwn();
    void rollbackOwn();

    std::unique_ptr<DatabaseUseLock> inUse_;  // declared first: released after the connection is closed
    std::unique_ptr<SqliteDatabase> database_;
    QString databasePath_;
    QString fileProblems_;
    OpenOutcome openOutcome_ = OpenOutcome::Failed;
    bool readOnly_ = false;
    // Compacting a file of a hundred thousand links takes some seconds.
    std::chrono::milliseconds useLockPatience_ = std::chrono::seconds(10);
};

// Begins a transaction and rolls it back when it goes out of scope without a commit, so that no flow
// leaves one open.
class StoreTransaction {
public:
    explicit StoreTransaction(FavoritesStore& store) : store_(store), open_(store.beginTransaction()) {}
    ~StoreTransaction() {
        if (open_) {
            store_.rollbackTransaction();
        }
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    bool isOpen() const { return open_; }
    // False when the commit failed; the transaction is then rolled back at the end of the scope.
    bool commit() {
        if (open_ && store_.commitTransaction()) {
            open_ = false;
            return true;
        }
        return false;
    }
    void rollback() {
        if (open_) {
            store_.rollbackTransaction();
            open_ = false;
        }
    }

private:
    FavoritesStore& store_;
    bool open_;
};

}  // namespace qg::favorites
