#pragma once

#include <QString>
#include <memory>

namespace qg::favorites {

// Marks a database file as in use by a running program, as the Jet engine's lock file did: every open
// store holds a shared mark, and compaction needs the exclusive one, so a file that another running
// instance holds open is never replaced under it (its later changes would go to the replaced file).
// An advisory flock on the file itself; it does not touch SQLite's own record locks.
class DatabaseUseLock {
public:
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    // Null when the file cannot be opened; never waits.
    static std::unique_ptr<DatabaseUseLock> shared(const QString& path);
    // Null when another store holds the file (or it cannot be opened); never waits.
    static std::unique_ptr<DatabaseUseLock> exclusive(const QString& path);

private:
    explicit DatabaseUseLock(int descriptor) : descriptor_(descriptor) {}
    static std::unique_ptr<DatabaseUseLock> take(const QString& path, bool exclusive);

    int descriptor_;
};

}  // namespace qg::favorites
