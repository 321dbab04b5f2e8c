#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk_sync.h"

namespace qg::platform {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kUsual = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // less the umask

FileWriteResult failure(const char* step, int error) {
    return {false, QString::fromLatin1(step) + QStringLiteral(": ") + qt_error_string(error)};
}

// The file that is really replaced: a symbolic link keeps pointing at it instead of becoming a file.
QString realTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) {
        return info.absoluteFilePath();
    }
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// A fresh file next to the target, created with O_EXCL under a random name so that nothing else is hit.
int createTemporary(const QString& target, mode_t mode, QByteArray& temporaryName) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        temporaryName = QFile::encodeName(info.dir().filePath(name));
        const int descriptor =
            ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// The name of the temporary file: "." name "." eight hex digits ".tmp".
bool isTemporaryOf(const QString& entry, const QString& name) {
    const qsizetype prefix = name.size() + 2;
    if (entry.size() != prefix + 12 || !entry.startsWith(u'.') || !entry.endsWith(QLatin1String(".tmp")) ||
        entry.at(prefix - 1) != u'.' || QStringView(entry).mid(1, name.size()) != name) {
        return false;
    }
    for (const QChar c : QStringView(entry).mid(prefix, 8)) {
        if (!isxdigit(c.unicode()) || c.isUpper()) {
            return false;
        }
    }
    return true;
}

// Temporary files of earlier writes of the target that never finished (the program was killed, for one
// by a file-size limit) would pile up beside it. A write in progress holds a lock on its temporary file
// (see TemporaryLock); one nobody holds is abandoned.
void removeAbandonedTemporaries(const QString& target) {
    const QFileInfo info(target);
    const QDir folder = info.dir();
    const QString name = info.fileName();
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryOf(entry, name)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(folder.filePath(entry));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.constData());
        }
        ::close(descriptor);
    }
}

// Held from the temporary file's creation until it has been renamed or removed, through a descriptor of
// its own, so that closing the written descriptor (which reports late write errors) keeps it.
class TemporaryLock {
public:
    explicit TemporaryLock(const QByteArray& path)
        : descriptor_(::open(path.constData(), O_RDONLY | O_CLOEXEC)) {
        if (descriptor_ >= 0) {
            ::flock(descriptor_, LOCK_EX);
        }
    }
    ~TemporaryLock() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    TemporaryLock(const TemporaryLock&) = delete;
    TemporaryLock& operator=(const TemporaryLock&) = delete;

private:
    int descriptor_;
};

// Writes everything or reports the error: write() may take only part of the bytes, and a full disk or a
// size limit shows up as a short count first and an error on the next call.
bool writeAll(int descriptor, QByteArrayView bytes) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done =
            ::write(descriptor, next, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (done == 0) {
            errno = EIO;
            return false;
        }
        next += done;
        left -= done;
    }
    return true;
}

}  // namespace

FileWriteResult writeFileAtomically(const QString& path, QByteArrayView bytes, FileAccess access) {
    if (path.isEmpty()) {
        return failure("open", ENOENT);
    }
    const QString target = realTarget(path);
    const QByteArray targetName = QFile::encodeName(target);

    struct stat existing {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        return failure("replace", S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    }
    const bool ownerOnly =
        access == FileAccess::OwnerOnly || (access == FileAccess::OwnerOnlyWhenNew && !exists);

    removeAbandonedTemporaries(target);
    QByteArray temporaryName;
    const int descriptor = createTemporary(target, ownerOnly ? kOwnerOnly : kUsual, temporaryName);
    if (descriptor < 0) {
        return failure("create", errno);
    }
    const TemporaryLock lock(temporaryName);
    const auto abandon = [&](const char* step) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporaryName.constData());
        return failure(step, error);
    };

    // open() applied the umask; the old file's own permissions are set exactly.
    if (exists && !ownerOnly && ::fchmod(descriptor, existing.st_mode & 07777) != 0) {
        return abandon("chmod");
    }
    if (!writeAll(descriptor, bytes)) {
        return abandon("write");
    }
    // On disk before the rename: a crash must not leave the new name on an empty file.
    if (::fsync(descriptor) != 0) {
        return abandon("fsync");
    }
    // Some file systems report a failed write only here. The descriptor is gone either way.
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        return failure("close", error);
    }
    if (::rename(temporaryName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        return failure("rename", error);
    }
    // Makes the rename itself durable; the data is safe either way, so a failure here is not one of the
    // write.
    syncToDisk(QFileInfo(target).absolutePath());
    return {true, {}};
}

}  // namespace qg::platform
