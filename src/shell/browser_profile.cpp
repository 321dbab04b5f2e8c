/*
 * Builds the program's one web profile, with its storage and cache under the program folder, the
 * page script library added to the profile's scripts, and cookies taken from the shared cookie
 * jar. The library text is the web channel client followed by quillgate.js, both read from
 * resources; a resource that cannot be read only logs a warning and adds empty text.
 * createBrowserProfile loads the cookies last, after the script is inserted.
 */
#include "shell/browser_profile.h"

#include <QFile>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "platform/app_paths.h"
#include "platform/cookie_jar_file.h"

namespace qg::shell {

namespace {

// Reads the whole resource as UTF-8. A file that cannot be opened gives an empty string, so
// start-up goes on with less script instead of stopping.
QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("quillgate: page script %s is missing", qPrintable(path));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// The newline keeps the first script's last line from running into the second script's first line.
QString pageScriptSource() {
    return resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n' +
           resourceText(QStringLiteral(":/quillgate/page_scripts/quillgate.js"));
}

QWebEngineProfile* createBrowserProfile(QObject* parent) {
    auto* profile = new QWebEngineProfile(QStringLiteral("quillgate"), parent);
    profile->setPersistentStoragePath(platform::programPath(QStringLiteral("Data/WebEngine")));
    profile->setCachePath(platform::programPath(QStringLiteral("Data/WebEngine/Cache")));

    QWebEngineScript library;
    library.setName(QStringLiteral("quillgate"));
    library.setSourceCode(pageScriptSource());
    // The script runs when each document is created, before the page's own scripts. It runs in the
    // application world, which the page's own scripts do not share, and in the main frame only.
    library.setInjectionPoint(QWebEngineScript::DocumentCreation);
    library.setWorldId(QWebEngineScript::ApplicationWorld);
    library.setRunsOnSubFrames(false);
    profile->scripts()->insert(library);

    loadSharedCookies(profile, platform::sharedCookieJarPath());
    return profile;
}

void loadSharedCookies(QWebEngineProfile* profile, const QString& jarPath) {
    // The cookie is taken by value, so the host-only case can clear its domain without changing
    // the jar's list.
    for (QNetworkCookie cookie : platform::readCookieJar(jarPath)) {
        // A leading dot marks a domain cookie, which the store takes as it is, with no origin.
        if (cookie.domain().startsWith(u'.')) {
            profile->cookieStore()->setCookie(cookie);
            continue;
        }
        // A host-only cookie: no domain of its own, the host given as its origin.
        QUrl origin;
        // For example, a secure cookie for host h with an empty path gets an origin with scheme
        // https, host h and path "/".
        origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
        origin.setHost(cookie.domain());
        origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
        // With no domain, the store binds the cookie to the origin's host alone.
        cookie.setDomain(QString());
        profile->cookieStore()->setCookie(cookie, origin);
    }
}

}  // namespace qg::shell
