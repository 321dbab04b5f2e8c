#include "favorites/database_compaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "favorites/database_use_lock.h"
#include "favorites/file_system_names.h"
#include "favorites/sqlite_database.h"
#include "platform/disk_sync.h"

namespace qg::favorites {

namespace {

const QString kScratchInfix = QStringLiteral(".compact-");

// The real file, not a symbolic link pointing at it: compaction replaces that file and locks it.
QFileInfo realFile(const QFileInfo& given) {
    return QFileInfo(given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath());
}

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
    const QFileInfo database = realFile(given);
    // Held to the end, after the scratch file's owner below has cleaned up.
    const std::unique_ptr<DatabaseUseLock> exclusiveUse = DatabaseUseLock::exclusive(database.filePath());
    if (exclusiveUse == nullptr) {
        return CompactOutcome::InUse;
    }

    QTemporaryFile scratch(
        database.dir().filePath(database.fileName() + kScratchInfix + QStringLiteral("XXXXXX")));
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

void removeLeftoverCompactionFiles(const QString& path) {
    const QFileInfo given(path);
    if (!given.isFile()) {
        return;
    }
    const QFileInfo database = realFile(given);
    const std::unique_ptr<DatabaseUseLock> alone = DatabaseUseLock::exclusive(database.filePath());
    if (alone == nullptr) {
        return;
    }
    // The copy's name is the scratch template's, with SQLite's journal names added to it.
    const QRegularExpression leftover(
        QStringLiteral("^%1%2[A-Za-z0-9]{6}(-journal|-wal|-shm)?$")
            .arg(QRegularExpression::escape(database.fileName()), QRegularExpression::escape(kScratchInfix)));
    const QDir folder = database.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(name).hasMatch()) {
            QFile::remove(folder.filePath(name));
        }
    }
}

}  // namespace qg::favorites
