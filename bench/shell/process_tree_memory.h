#pragma once

#include <sys/types.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

// Memory of a process and all its descendants, read from /proc: the sum of resident sets (shared pages
// counted once per process) and the sum of proportional sets (shared pages divided among their users).
namespace qg::bench {

struct TreeMemory {
    int processes = 0;
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
};

inline qint64 kibFieldOf(const QString& path, const QByteArray& field) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// root and all its descendants, root first.
inline QList<pid_t> processTree(pid_t root) {
    QMap<pid_t, QList<pid_t>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces, so read after the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        children[static_cast<pid_t>(fields.value(1).toInt())].append(pid);
    }
    QList<pid_t> tree;
    QList<pid_t> pending{root};
    while (!pending.isEmpty()) {
        const pid_t pid = pending.takeFirst();
        tree.append(pid);
        pending += children.value(pid);
    }
    return tree;
}

inline TreeMemory processTreeMemory(pid_t root = getpid()) {
    TreeMemory memory;
    for (const pid_t pid : processTree(root)) {
        ++memory.processes;
        memory.rssKiB += kibFieldOf(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
        memory.pssKiB += kibFieldOf(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
    }
    return memory;
}

}  // namespace qg::bench
