#pragma once

#include <QByteArray>
#include <QFile>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Bytes of the C heap in use by the program, in KiB (-1 where the C library cannot tell): unlike the
// resident set it does not count memory the allocator keeps after it was freed.
inline qint64 heapInUseKib() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

}  // namespace qg::bench
