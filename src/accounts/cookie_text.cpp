/*
 * Converts a saved login's text into cookies and back. Saving runs the page's text through
 * cleanCookieString and then withHiddenCookies. Seeding a fresh profile builds cookies with
 * seedCookies. Following compares the browser's cookies with the text through followedLogin, whose
 * empty result doubles as a "no change" test for callers.
 */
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

// SkipEmptyParts makes "a=1;;b=2;" two pieces, and an empty string none.
QStringList splitCookieString(const QString& cookieString) {
    return cookieString.split(u';', Qt::SkipEmptyParts);
}

// Only the first "=" splits a piece: "a=b=c" has name "a" and value "b=c", while "=x" has an empty
// name, which callers skip.
QString cookieName(const QString& piece) {
    const qsizetype equals = piece.indexOf(u'=');
    return equals < 0 ? QString() : piece.left(equals);
}

QString cookieValue(const QString& piece) {
    const qsizetype equals = piece.indexOf(u'=');
    return equals < 0 ? QString() : piece.mid(equals + 1);
}

// Sizes are counted in UTF-8 bytes. "sid" with a 4093-byte value passes, but with 4094 it fails,
// and any non-ASCII character counts two bytes or more.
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

QList<QNetworkCookie> seedCookies(const QString& savedLogin, const QList<QNetworkCookie>& templates) {
    QList<QNetworkCookie> cookies;
    for (const QString& piece : splitCookieString(savedLogin)) {
        const QString name = cookieName(piece);
        const QString value = cookieValue(piece);
        if (name.isEmpty() || !cookieStoreTakes(name, value)) {
            continue;
        }
        const auto found = std::find_if(
            templates.begin(), templates.end(),
            [&](const QNetworkCookie& cookie) { return QString::fromUtf8(cookie.name()) == name; });
        // When a template is found, its copy replaces this whole cookie, which is safe because the
        // names match.
        QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
        if (found != templates.end()) {
            cookie = *found;
            cookie.setValue(value.toUtf8());
            // A domain that begins with "." is a domain cookie and is kept. Any other domain is
            // cleared, so the store binds the cookie to the origin's host only.
            if (!cookie.domain().startsWith(u'.')) {
                cookie.setDomain(QString());
            }
        } else {
            cookie.setPath(QStringLiteral("/"));
        }
        cookies.append(cookie);
    }
    return cookies;
}

std::optional<QString> followedLogin(const QString& savedLogin, const QList<QNetworkCookie>& held) {
    QStringList pieces = splitCookieString(savedLogin);
    bool changed = false;
    for (QString& piece : pieces) {
        const QString name = cookieName(piece);
        if (name.isEmpty()) {
            continue;
        }
        const auto found = std::find_if(held.begin(), held.end(), [&](const QNetworkCookie& cookie) {
            return QString::fromUtf8(cookie.name()) == name;
        });
        // An empty held value is a logout and leaves the saved value alone, so logging out does
        // not wipe the saved login.
        if (found == held.end() || found->value().isEmpty()) {
            continue;
        }
        // The saved form holds no spaces, line breaks or ";" inside a value: such a value is not taken.
        const QString value = QString::fromUtf8(found->value());
        // With "sid=a" saved, a held value "b" gives "sid=b" and marks a change; a held value "a"
        // again is no change.
        if (value != cookieValue(piece) && cleanCookieString(value) == value && !value.contains(u';')) {
            piece = name + u'=' + value;
            changed = true;
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    return pieces.join(u';');
}

std::optional<QString> logOutPiece(const QString& piece) {
    RegexWrapper pattern;
    // "sid=abc" gives "sid=" and "x=1&y=2" gives "x=". A piece like "=abc" has nothing before its
    // "=", finds no match and is dropped.
    if (!pattern.Create(QStringLiteral("([^&]+=)")) || pattern.Execute(piece) <= 0) {
        return std::nullopt;
    }
    return pattern.SubMatchValue(1, 1);
}

}  // namespace qg::accounts
