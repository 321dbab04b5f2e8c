/*
 * Keeps one cookie mirror per web profile, fed by the engine store's add and remove reports, and
 * answers cookie lookups from that mirror while sets and deletes go straight to the store. The
 * mirror changes only through the store's signals, so a set or delete shows in cookiesFor only
 * once the store reports it back.
 */
#include "shell/profile_cookies.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <utility>

namespace qg::shell {

ProfileCookies& ProfileCookies::of(QWebEngineProfile* profile) {
    // Looks only at direct children of the profile, where the constructor puts the mirror, so
    // every later call returns the same object.
    if (auto* existing = profile->findChild<ProfileCookies*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new ProfileCookies(profile->cookieStore(), profile);
}

ProfileCookies::ProfileCookies(QWebEngineCookieStore* store, QObject* parent)
    : QObject(parent), store_(store) {
    // Both connections exist before loadAllCookies is called below, so the stored cookies it
    // reports land in the mirror.
    connect(store_, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
        mirror_.insertCookie(cookie);
        emit changed();
    });
    connect(store_, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
        mirror_.removeIfHeld(cookie);
        emit changed();
    });
    // The cookies kept on disk from earlier runs are reported only when asked for.
    store_->loadAllCookies();
}

QList<QNetworkCookie> ProfileCookies::cookiesFor(const QUrl& url) const {
    return mirror_.cookiesForUrl(url);
}

void ProfileCookies::setCookie(const QNetworkCookie& cookie, const QUrl& origin) {
    store_->setCookie(cookie, origin);
}

void ProfileCookies::deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) {
    store_->deleteCookie(cookie, origin);
}

void ProfileCookies::watchChanges(QObject* context, std::function<void()> changed) {
    connect(this, &ProfileCookies::changed, context, std::move(changed));
}

void ProfileCookies::Mirror::removeIfHeld(const QNetworkCookie& cookie) {
    for (const QNetworkCookie& held : allCookies()) {
        // The identifier alone is not enough: the value must match too, so only the exact cookie
        // reported is deleted.
        if (held.hasSameIdentifier(cookie) && held.value() == cookie.value()) {
            deleteCookie(held);
            return;
        }
    }
}

}  // namespace qg::shell
