#include "platform/usual_permissions.h"

#include <sys/stat.h>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qg::platform {

namespace {

// The umask as /proc tells it: asking umask() itself means setting it for a moment, which other threads
// (the web engine's) would see when they create files.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return static_cast<mode_t>(mask);
                }
            }
        }
    }
    return 022;
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

}  // namespace

bool giveUsualPermissions(const QString& path) {
    const mode_t mask = currentUmask();
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return true;  // a link's target is someone else's file
    }
    if (!info.isDir()) {
        return setMode(path, 0666 & ~mask);
    }
    bool all = setMode(path, 0777 & ~mask);
    QDirIterator below(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) {
        const QString entry = below.next();
        const QFileInfo entryInfo(entry);
        if (entryInfo.isSymLink()) {
            continue;
        }
        all = setMode(entry, entryInfo.isDir() ? 0777 & ~mask : 0666 & ~mask) && all;
    }
    return all;
}

}  // namespace qg::platform
