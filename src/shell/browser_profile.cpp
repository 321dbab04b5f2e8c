#include "shell/browser_profile.h"

#include <QFile>
#include <QString>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "platform/app_paths.h"

namespace qg::shell {

namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("quillgate: page script %s is missing", qPrintable(path));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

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
    library.setInjectionPoint(QWebEngineScript::DocumentCreation);
    library.setWorldId(QWebEngineScript::ApplicationWorld);
    library.setRunsOnSubFrames(false);
    profile->scripts()->insert(library);
    return profile;
}

}  // namespace qg::shell
