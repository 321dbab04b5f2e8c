#pragma once

#include <QString>
#include <functional>

namespace qg::favorites {

enum class CompactOutcome {
    Done,
    NoDatabase,         // no file at the path
    InUse,              // another running store holds the file open; it is left as it was
    CompactionFailed,   // the compacted copy could not be made; the file is as it was
    ReplacementFailed,  // the copy could not take the file's place; the file is as it was
    ReadOnly,           // the store opened a newer program's file read-only; it is left as it was
};

// Puts a file in the place of another in one step; true on success.
using ReplaceFile = std::function<bool(const QString& from, const QString& to)>;

// An atomic rename that replaces the target (rename(2); MoveFileEx with REPLACE_EXISTING on Windows).
bool replaceFileAtomically(const QString& from, const QString& to);

// Compacts the database file at path: VACUUM INTO a temporary file in the same folder, flush it to disk,
// then replace the file with it in one step. At every moment a complete database file exists under path,
// and no temporary file is left behind whatever fails. The store's own connection to the file must be
// closed; a file that another store holds open is not compacted.
CompactOutcome compactDatabaseFile(const QString& path, const ReplaceFile& replace = replaceFileAtomically);

// Removes what compactions cut short (the program killed) left next to the database file at path: their
// copies and the copies' journals. Only while no running program uses the file, since a running compaction
// holds it to itself; otherwise they stay for a later start.
void removeLeftoverCompactionFiles(const QString& path);

}  // namespace qg::favorites
