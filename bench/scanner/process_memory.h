#pragma once

#include <QByteArray>
#include <QFile>

// Resident and peak resident memory of this process, in KiB, from /proc/self/status.
namespace qg::bench {

inline qint64 statusKib(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

inline qint64 residentKib() {
    return statusKib("VmRSS:");
}
inline qint64 peakResidentKib() {
    return statusKib("VmHWM:");
}

}  // namespace qg::bench
