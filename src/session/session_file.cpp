/*
 * Turns a list of tabs into the text of the session file and back, and reads or writes that file.
 * The text is a header line, then one line per tab: the address and, for an identity tab, two more
 * tab-separated, percent-encoded fields holding domain and user. parseSessionTabs and
 * buildSessionTabs are the two halves of that format. The address-only functions wrap them,
 * dropping identities on read and writing none.
 */
#include "session/session_file.h"

#include <QFile>
#include <QUrl>

#include "platform/app_paths.h"

namespace qg::session {

namespace {

// Compared after trimming, so a header ending in "\r" from a CRLF file still matches; any other
// first line makes the whole input count as no session.
constexpr char kHeader[] = "quillgate-session 1";
// Far beyond 15 tabs of addresses; anything larger is not ours.
constexpr qint64 kLargestSession = 1 << 20;

// Empty lines, the one after the final line break included, and blank pages are dropped both when
// writing and when reading.
bool worthKeeping(const QString& address) {
    return !address.isEmpty() && address != QStringLiteral("about:blank");
}

}  // namespace

QString sessionFilePath() {
    return platform::programPath(QStringLiteral("Data/session.txt"));
}

QList<SessionTab> parseSessionTabs(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.takeFirst().trimmed() != kHeader) {
        return {};
    }
    QList<SessionTab> tabs;
    for (QByteArray line : std::as_const(lines)) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // address [TAB domain TAB user], the identity's parts percent-encoded (they hold no tab). An
        // ordinary address with a tab of its own ends in two more, so that its last parts are not read as
        // an identity.
        SessionTab tab{QString::fromUtf8(line), {}, {}};
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 3) {
            const QByteArray& domain = fields.at(fields.size() - 2);
            const QByteArray& user = fields.last();
            const qsizetype addressBytes = line.size() - domain.size() - user.size() - 2;
            if (!domain.isEmpty() && !user.isEmpty()) {
                tab = {QString::fromUtf8(line.left(addressBytes)), QUrl::fromPercentEncoding(domain),
                       QUrl::fromPercentEncoding(user)};
            } else if (domain.isEmpty() && user.isEmpty()) {
                tab.address = QString::fromUtf8(line.left(addressBytes));
            }
        }
        if (worthKeeping(tab.address)) {
            tabs.append(tab);
        }
    }
    return tabs;
}

QByteArray buildSessionTabs(const QList<SessionTab>& tabs) {
    QByteArray bytes = QByteArray(kHeader) + '\n';
    for (const SessionTab& tab : tabs) {
        // Kept exactly, spaces of every kind included. An address never holds a line break once encoded;
        // one that did would split into two entries.
        QString line = tab.address;
        // Line breaks are replaced before the blank check, so an address of only "\n" becomes
        // "%0A" and is kept.
        line.replace(u'\n', QStringLiteral("%0A")).replace(u'\r', QStringLiteral("%0D"));
        if (!worthKeeping(line)) {
            continue;
        }
        bytes += line.toUtf8();
        // An identity is written only when both parts are present; a tab with one part missing is
        // stored as an ordinary tab.
        if (!tab.identityDomain.isEmpty() && !tab.identityUser.isEmpty()) {
            bytes += '\t' + QUrl::toPercentEncoding(tab.identityDomain) + '\t' +
                     QUrl::toPercentEncoding(tab.identityUser);
        } else if (line.contains(u'\t')) {
            bytes += "\t\t";
        }
        bytes += '\n';
    }
    return bytes;
}

QList<SessionTab> readLeftBehindTabs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // At most 1 MiB is read; a longer file is parsed from its first MiB only.
    return parseSessionTabs(file.read(kLargestSession));
}

platform::FileWriteResult writeSessionTabs(const QString& path, const QList<SessionTab>& tabs) {
    return platform::writeFileAtomically(path, buildSessionTabs(tabs),
                                         platform::FileAccess::OwnerOnlyWhenNew);
}

QStringList parseSession(const QByteArray& bytes) {
    QStringList addresses;
    for (const SessionTab& tab : parseSessionTabs(bytes)) {
        addresses.append(tab.address);
    }
    return addresses;
}

// Every address becomes a tab without identity, so the file holds no identity fields.
QByteArray buildSession(const QStringList& addresses) {
    QList<SessionTab> tabs;
    for (const QString& address : addresses) {
        tabs.append({address, {}, {}});
    }
    return buildSessionTabs(tabs);
}

QStringList readLeftBehindSession(const QString& path) {
    QStringList addresses;
    for (const SessionTab& tab : readLeftBehindTabs(path)) {
        addresses.append(tab.address);
    }
    return addresses;
}

platform::FileWriteResult writeSession(const QString& path, const QStringList& addresses) {
    return platform::writeFileAtomically(path, buildSession(addresses),
                                         platform::FileAccess::OwnerOnlyWhenNew);
}

}  // namespace qg::session
