#pragma once

#include <QString>
#include <chrono>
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

    struct SharedUse {
        std::unique_ptr<DatabaseUseLock> lock;  // null when refused
        bool heldElsewhere = false;             // refused because another program kept the exclusive mark
    };

    // The shared mark on the file that path names once it is held. Waits up to patience while another
    // program holds the exclusive mark (a compaction at its shutdown), and follows the path to the new
    // file when that compaction replaced the one first opened. No lock when the file cannot be opened.
    static SharedUse shared(const QString& path, std::chrono::milliseconds patience);
    // Null when another store holds the file (or it cannot be opened); never waits.
    static std::unique_ptr<DatabaseUseLock> exclusive(const QString& path);

private:
    explicit DatabaseUseLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
};

}  // namespace qg::favorites
