#include "favorites/database_use_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace qg::favorites {

#ifdef Q_OS_UNIX

namespace {

constexpr std::chrono::milliseconds kRetryInterval(50);

// True when the open file is still the one that the path names (a compaction renames its copy over it).
bool isStillNamed(int descriptor, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

DatabaseUseLock::SharedUse DatabaseUseLock::shared(const QString& path, std::chrono::milliseconds patience) {
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(patience);
    for (;;) {
        const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return {};
        }
        while (::flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            const bool held = errno == EWOULDBLOCK;
            if (!held || deadline.hasExpired()) {
                ::close(descriptor);
                return {nullptr, held};
            }
            std::this_thread::sleep_for(kRetryInterval);
        }
        if (isStillNamed(descriptor, name)) {
            return {std::unique_ptr<DatabaseUseLock>(new DatabaseUseLock(descriptor)), false};
        }
        // The compaction waited for replaced the file: the mark belongs on the one now at the path.
        ::close(descriptor);
        if (deadline.hasExpired()) {
            return {nullptr, true};
        }
    }
}

std::unique_ptr<DatabaseUseLock> DatabaseUseLock::exclusive(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<DatabaseUseLock>(new DatabaseUseLock(descriptor));
}

DatabaseUseLock::~DatabaseUseLock() {
    ::close(descriptor_);
}

#else

// Windows refuses to replace a file that another program holds open, so the rename fails safely there.
DatabaseUseLock::SharedUse DatabaseUseLock::shared(const QString&, std::chrono::milliseconds) {
    return {std::unique_ptr<DatabaseUseLock>(new DatabaseUseLock(-1)), false};
}

std::unique_ptr<DatabaseUseLock> DatabaseUseLock::exclusive(const QString&) {
    return std::unique_ptr<DatabaseUseLock>(new DatabaseUseLock(-1));
}

DatabaseUseLock::~DatabaseUseLock() = default;

#endif

}  // namespace qg::favorites
