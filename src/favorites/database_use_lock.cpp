#include "favorites/database_use_lock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qg::favorites {

#ifdef Q_OS_UNIX

std::unique_ptr<DatabaseUseLock> DatabaseUseLock::take(const QString& path, bool exclusive) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    if (::flock(descriptor, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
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
std::unique_ptr<DatabaseUseLock> DatabaseUseLock::take(const QString&, bool) {
    return std::unique_ptr<DatabaseUseLock>(new DatabaseUseLock(-1));
}

DatabaseUseLock::~DatabaseUseLock() = default;

#endif

std::unique_ptr<DatabaseUseLock> DatabaseUseLock::shared(const QString& path) {
    return take(path, false);
}

std::unique_ptr<DatabaseUseLock> DatabaseUseLock::exclusive(const QString& path) {
    return take(path, true);
}

}  // namespace qg::favorites
