#pragma once

#include <QNetworkCookieJar>
#include <QObject>

#include "shell/page.h"

class QWebEngineCookieStore;
class QWebEngineProfile;

namespace qg::shell {

// The cookies of a browser profile as the engine reports them, HttpOnly ones included. The engine's store
// only tells what it adds and removes, so a mirror of it answers which cookies a request would carry, by
// Qt's own matching rules (domain, path, secure, expiry).
class ProfileCookies final : public QObject, public PageCookies {
    Q_OBJECT
public:
    // The one mirror of profile's cookie store, made on first use as a child of the profile.
    static ProfileCookies& of(QWebEngineProfile* profile);

    QList<QNetworkCookie> cookiesFor(const QUrl& url) const override;
    void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override;
    void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) override;
    void watchChanges(QObject* context, std::function<void()> changed) override;

signals:
    // The mirror took in a change that the engine reported.
    void changed();

private:
    ProfileCookies(QWebEngineCookieStore* store, QObject* parent);

    class Mirror : public QNetworkCookieJar {
    public:
        using QNetworkCookieJar::insertCookie;
        // Removes the cookie only while the mirror holds it with this value: a report of an overwritten
        // cookie must not take away the one that replaced it.
        void removeIfHeld(const QNetworkCookie& cookie);
    };

    QWebEngineCookieStore* store_;
    Mirror mirror_;
};

}  // namespace qg::shell
