#include "shell/identity_key.h"

namespace qg::shell {

QColor identityColour(const IdentityKey& key) {
    // FNV-1a over the UTF-16 units: unlike qHash, the same in every run and every Qt version.
    quint32 hash = 2166136261u;
    const QString text = key.domain + QChar(0) + key.user;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    // Hues spread round the circle; saturation and value fixed so that text stays readable.
    return QColor::fromHsv(static_cast<int>(hash % 360u), 200, 170);
}

QString identityMark(const IdentityKey& key) {
    return QStringLiteral("[") + key.user + QStringLiteral("] ");
}

}  // namespace qg::shell
