#include "platform/disk_sync.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qg::platform {

bool syncToDisk(const QString& path) {
#ifdef Q_OS_UNIX
    // Read-only is enough for fsync, and it is the only way to open a folder.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
#else
    Q_UNUSED(path);
    return true;
#endif
}

}  // namespace qg::platform
