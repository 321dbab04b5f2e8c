#include "accounts/cookie_text.h"

#include <algorithm>

#include "common/regex_wrapper.h"

namespace qg::accounts {

QString cleanCookieString(const QString& pageCookies) {
    QString text = pageCookies;
    text.remove(u' ');
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QStringList splitCookieString(const QString& cookieString) {
    return cookieString.split(u';', Qt::SkipEmptyParts);
}

QString cookieName(const QString& piece) {
    const qsizetype equals = piece.indexOf(u'=');
    return equals < 0 ? QString() : piece.left(equals);
}

QString cookieValue(const QString& piece) {
    const qsizetype equals = piece.indexOf(u'=');
    return equals < 0 ? QString() : piece.mid(equals + 1);
}

bool cookieStoreTakes(const QString& name, const QString& value) {
    const auto isControl = [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; };
    if (std::any_of(name.begin(), name.end(), isControl) ||
        std::any_of(value.begin(), value.end(), isControl)) {
        return false;
    }
    return name.toUtf8().size() + value.toUtf8().size() <= 4096;
}

QString withHiddenCookies(const QString& cleanedPageCookies, const QList<QNetworkCookie>& stored) {
    QStringList pieces = splitCookieString(cleanedPageCookies);
    for (const QNetworkCookie& cookie : stored) {
        if (!cookie.isHttpOnly() || cookie.name().isEmpty()) {
            continue;
        }
        // A ";" inside the value would split the piece when it is read back: such a cookie is not kept.
        const QString piece = cleanCookieString(QString::fromUtf8(cookie.name() + '=' + cookie.value()));
        if (!piece.contains(u';') && !pieces.contains(piece)) {
            pieces << piece;
        }
    }
    return pieces.join(u';');
}

std::optional<QString> logOutPiece(const QString& piece) {
    RegexWrapper pattern;
    if (!pattern.Create(QStringLiteral("([^&]+=)")) || pattern.Execute(piece) <= 0) {
        return std::nullopt;
    }
    return pattern.SubMatchValue(1, 1);
}

}  // namespace qg::accounts
