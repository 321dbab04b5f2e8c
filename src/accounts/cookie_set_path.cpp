#include "accounts/cookie_set_path.h"

#include <QHostAddress>
#include <QStringList>

namespace qg::accounts {

namespace {

bool isLabelCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

}  // namespace

bool isCookieSetDomain(const QString& domain) {
    if (domain.isEmpty() || domain.size() > 253) {
        return false;
    }
    if (domain.startsWith(u'[') && domain.endsWith(u']')) {
        const QHostAddress address(domain.mid(1, domain.size() - 2));
        return address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty();
    }
    // Dotted labels of letters, digits and "-" cover IPv4 addresses too; an empty label ("..", a leading
    // or trailing dot) is refused, so no name can be "." or "..".
    const QStringList labels = domain.split(u'.');
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63) {
            return false;
        }
        for (QChar c : label) {
            if (!isLabelCharacter(c)) {
                return false;
            }
        }
    }
    return true;
}

QString cookieSetPath(const QString& folder, const QString& domain) {
    if (folder.isEmpty() || !isCookieSetDomain(domain)) {
        return {};
    }
    return folder + u'/' + domain + QStringLiteral(".cok");
}

}  // namespace qg::accounts
