#include "downloads/download_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/disk_sync.h"

namespace qg::downloads {

namespace {

PlacedFile renameIntoPlace(const QString& partialPath, const QString& finalPath, bool replace);

constexpr int kMaxNumberedNames = 10000;

// "report.tar.gz" numbers as "report (1).tar.gz", "a.b.txt" as "a.b (1).txt", ".bashrc" as ".bashrc (1)".
QString numberedName(const QString& name, int n) {
    static const QStringList doubleSuffixes = {QStringLiteral(".tar.gz"), QStringLiteral(".tar.bz2"),
                                               QStringLiteral(".tar.xz"), QStringLiteral(".tar.zst")};
    qsizetype split = -1;
    for (const QString& suffix : doubleSuffixes) {
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive)) {
            split = name.size() - suffix.size();
            break;
        }
    }
    if (split < 0) {
        split = name.lastIndexOf(u'.');
        if (split <= 0) {
            split = name.size();
        }
    }
    return name.left(split) + QStringLiteral(" (%1)").arg(n) + name.mid(split);
}

bool exists(const QString& path) {
    // A dangling symbolic link still takes the name.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Renames without ever replacing: 0, or the errno of the failure (EEXIST when the name is taken).
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // A file system without the flag: a hard link fails on a taken name just the same.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    const int linkError = errno;
    if (linkError == EEXIST) {
        return linkError;
    }
    // Neither (a FAT stick, say): look, then rename.
    if (QFileInfo::exists(QString::fromLocal8Bit(to)) || QFileInfo(QString::fromLocal8Bit(to)).isSymLink()) {
        return EEXIST;
    }
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

QString freeFileName(const QString& path) {
    if (!exists(path)) {
        return path;
    }
    const QFileInfo info(path);
    for (int n = 1; n < kMaxNumberedNames; ++n) {
        const QString candidate = info.dir().filePath(numberedName(info.fileName(), n));
        if (!exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

QString partialPathFor(const QString& finalPath) {
    return freeFileName(finalPath + QStringLiteral(".part"));
}

PlacedFile moveIntoPlace(const QString& partialPath, const QString& finalPath, bool replace) {
    // The bytes are on the disk before the name says the file is complete, and the new name after.
    platform::syncToDisk(partialPath);
    const PlacedFile placed = renameIntoPlace(partialPath, finalPath, replace);
    if (!placed.path.isEmpty()) {
        platform::syncToDisk(QFileInfo(placed.path).absolutePath());
    }
    return placed;
}

namespace {

PlacedFile renameIntoPlace(const QString& partialPath, const QString& finalPath, bool replace) {
    const QByteArray from = QFile::encodeName(partialPath);
    if (replace) {
        if (std::rename(from.constData(), QFile::encodeName(finalPath).constData()) == 0) {
            return {finalPath, {}};
        }
        return {{}, systemReason(errno)};
    }
    const QFileInfo info(finalPath);
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const QString candidate = n == 0 ? finalPath : info.dir().filePath(numberedName(info.fileName(), n));
        const int error = renameNoReplace(from, QFile::encodeName(candidate));
        if (error == 0) {
            return {candidate, {}};
        }
        if (error != EEXIST) {
            return {{}, systemReason(error)};
        }
    }
    return {{}, systemReason(EEXIST)};
}

}  // namespace

}  // namespace qg::downloads
