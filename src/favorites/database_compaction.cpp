#include "favorites/database_compaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "favorites/database_use_lock.h"
#include "favorites/file_system_names.h"
#include "favorites/sqlite_database.h"
#include "platform/disk_sync.h"

namespace qg::favorites {

namespace {

bool vacuumInto(const QString& source, const QString& target) {
    const std::unique_ptr<SqliteDatabase> database = SqliteDatabase::openExisting(source);
    if (database == nullptr) {
        return false;
    }
    return database->statement("VACUUM INTO ?1").bind(1, target).run();
}

}  // namespace

bool replaceFileAtomically(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(toFileSystemPath(from), toFileSystemPath(to), error);
    return !error;
}

CompactOutcome compactDatabaseFile(const QString& path, const ReplaceFile& replace) {
    const QFileInfo given(path);
    if (!given.isFile()) {
        return CompactOutcome::NoDatabase;
    }
    // Replace the real file, not a symbolic link pointing at it.
    const QFileInfo database(given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath());
    // Held to the end, after the scratch file's owner below has cleaned up.
    const std::unique_ptr<DatabaseUseLock> exclusiveUse = DatabaseUseLock::exclusive(database.filePath());
    if (exclusiveUse == nullptr) {
        return CompactOutcome::InUse;
    }

    QTemporaryFile scratch(database.dir().filePath(database.fileName() + QStringLiteral(".compact-XXXXXX")));
    if (!scratch.open()) {
        return CompactOutcome::CompactionFailed;
    }
    // VACUUM INTO wants an empty file or none; the scratch file stays reserved under its unique name.
    scratch.close();
    const QString scratchPath = scratch.fileName();

    if (!vacuumInto(database.filePath(), scratchPath) || !platform::syncToDisk(scratchPath)) {
        return CompactOutcome::CompactionFailed;  // the scratch file is removed with its owner
    }
    QFile::setPermissions(scratchPath, QFile::permissions(database.filePath()));
    if (!replace(scratchPath, database.filePath())) {
        return CompactOutcome::ReplacementFailed;
    }
    scratch.setAutoRemove(false);
    platform::syncToDisk(database.path());
    return CompactOutcome::Done;
}

}  // namespace qg::favorites
