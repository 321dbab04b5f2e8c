#include "session/session_file.h"

#include <QFile>

#include "platform/app_paths.h"

namespace qg::session {

namespace {

constexpr char kHeader[] = "quillgate-session 1";
// Far beyond 15 tabs of addresses; anything larger is not ours.
constexpr qint64 kLargestSession = 1 << 20;

bool worthKeeping(const QString& address) {
    return !address.isEmpty() && address != QStringLiteral("about:blank");
}

}  // namespace

QString sessionFilePath() {
    return platform::programPath(QStringLiteral("Data/session.txt"));
}

QStringList parseSession(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.takeFirst().trimmed() != kHeader) {
        return {};
    }
    QStringList addresses;
    for (QByteArray line : std::as_const(lines)) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const QString address = QString::fromUtf8(line);
        if (worthKeeping(address)) {
            addresses.append(address);
        }
    }
    return addresses;
}

QByteArray buildSession(const QStringList& addresses) {
    QByteArray bytes = QByteArray(kHeader) + '\n';
    for (const QString& address : addresses) {
        // Kept exactly, spaces of every kind included. An address never holds a line break once encoded;
        // one that did would split into two entries.
        QString line = address;
        line.replace(u'\n', QStringLiteral("%0A")).replace(u'\r', QStringLiteral("%0D"));
        if (worthKeeping(line)) {
            bytes += line.toUtf8() + '\n';
        }
    }
    return bytes;
}

QStringList readLeftBehindSession(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parseSession(file.read(kLargestSession));
}

platform::FileWriteResult writeSession(const QString& path, const QStringList& addresses) {
    return platform::writeFileAtomically(path, buildSession(addresses),
                                         platform::FileAccess::OwnerOnlyWhenNew);
}

}  // namespace qg::session
