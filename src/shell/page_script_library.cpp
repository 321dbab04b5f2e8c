#include "shell/page_script_library.h"

#include <QFile>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "shell/browser_page.h"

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

QList<PageScript> pageScripts() {
    // The core module comes first: the others define themselves through it.
    return {
        {QStringLiteral("core"),
         resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n' +
             resourceText(QStringLiteral(":/quillgate/page_scripts/core.js"))
                 .replace(QStringLiteral("@QG_CONSOLE_MARK@"), pageScriptConsoleMark())},
        {QStringLiteral("hook"), resourceText(QStringLiteral(":/quillgate/page_scripts/hook.js"))},
        {QStringLiteral("accounts"), resourceText(QStringLiteral(":/quillgate/page_scripts/accounts.js"))},
        {QStringLiteral("picker"), resourceText(QStringLiteral(":/quillgate/page_scripts/picker.js"))},
        {QStringLiteral("forms"), resourceText(QStringLiteral(":/quillgate/page_scripts/forms.js"))},
        {QStringLiteral("posting"), resourceText(QStringLiteral(":/quillgate/page_scripts/posting.js"))},
        {QStringLiteral("recorder"), resourceText(QStringLiteral(":/quillgate/page_scripts/recorder.js"))},
    };
}

void installPageScripts(QWebEnginePage* page) {
    // Made once: the library's text does not change while the program runs.
    static const QList<QWebEngineScript> scripts = [] {
        QList<QWebEngineScript> made;
        for (const PageScript& module : pageScripts()) {
            QWebEngineScript script;
            script.setName(QStringLiteral("quillgate-") + module.name);
            script.setSourceCode(module.source);
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setWorldId(QWebEngineScript::ApplicationWorld);
            script.setRunsOnSubFrames(true);
            made.append(script);
        }
        // The pop-up report lives in the page's world: the library's world has a window.open of its own.
        QWebEngineScript popups;
        popups.setName(QStringLiteral("quillgate-popups"));
        popups.setSourceCode(resourceText(QStringLiteral(":/quillgate/page_scripts/popups.js"))
                                 .replace(QStringLiteral("@QG_POPUP_BLOCKED@"), kPopUpBlockedLine));
        popups.setInjectionPoint(QWebEngineScript::DocumentCreation);
        popups.setWorldId(QWebEngineScript::MainWorld);
        popups.setRunsOnSubFrames(true);
        made.append(popups);
        return made;
    }();
    // Scripts of one injection point run in the order they were inserted.
    page->scripts().insert(scripts);
}

}  // namespace qg::shell
