#include "session/browser_profile.h"

#include <QString>
#include <QWebEngineProfile>

#include "platform/app_paths.h"
#include "session/shared_cookie_loader.h"

namespace qg::session {

QWebEngineProfile* createBrowserProfile(QObject* parent) {
    auto* profile = new QWebEngineProfile(QStringLiteral("quillgate"), parent);
    profile->setPersistentStoragePath(platform::programPath(QStringLiteral("Data/WebEngine")));
    profile->setCachePath(platform::programPath(QStringLiteral("Data/WebEngine/Cache")));
    // Its cookies go in while the first page loads (see SharedCookieLoader).
    new SharedCookieLoader(profile, platform::sharedCookieJarPath());
    return profile;
}

}  // namespace qg::session
