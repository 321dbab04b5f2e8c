#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QStringList>
#include <optional>

// The text form of a site's saved login: cookie pairs "name=value" joined by ";", no spaces or line
// breaks, as the cookie-set files hold them.
namespace qg::accounts {

// A page's cookie string with every space and line break removed.
QString cleanCookieString(const QString& pageCookies);

// The pieces of a saved cookie string, in order; empty pieces are left out.
QStringList splitCookieString(const QString& cookieString);

// The name of a piece: its text before the first "=", or empty when it has no "=".
QString cookieName(const QString& piece);
// The value of a piece: its text after the first "=".
QString cookieValue(const QString& piece);

// Whether the browser's cookie store takes a cookie of this name and value: none with a control character
// (tabs aside) or a name and value of more than 4096 bytes together, which it would drop without a word.
bool cookieStoreTakes(const QString& name, const QString& value);

// The page's cookie string with the cookies that page scripts cannot see (HttpOnly ones of stored)
// appended, each once, so that switching back can restore the whole login.
QString withHiddenCookies(const QString& cleanedPageCookies, const QList<QNetworkCookie>& stored);

// The cookies that give a fresh browser profile a saved login: one per piece the store takes, in order.
// Where templates hold a cookie of the piece's name (the same site's cookie in another profile), its
// domain, path and flags are kept and only the value is the saved one; otherwise the cookie is the site's
// host-only cookie for every path. A host-only template stays host-only (no domain).
QList<QNetworkCookie> seedCookies(const QString& savedLogin, const QList<QNetworkCookie>& templates);

// The saved login with each piece's value replaced by the value the browser now holds for its name, when
// that is a new, non-empty value (the site renewed the login); nothing when no piece changed. Pieces the
// browser does not hold, or holds empty (logged out), stay as saved; the order stays.
std::optional<QString> followedLogin(const QString& savedLogin, const QList<QNetworkCookie>& held);

// The piece that logs out of piece: the first match's first group of "([^&]+=)", i.e. the piece up to its
// last "=" before any "&" (a plain "name=value" gives "name="); nothing when the pattern finds no match.
std::optional<QString> logOutPiece(const QString& piece);

}  // namespace qg::accounts
