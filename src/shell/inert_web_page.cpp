#include "shell/inert_web_page.h"

#include <QWebEngineSettings>

#include "shell/page_script_library.h"

namespace qg::shell {

void NothingFetched::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("data") && scheme != QLatin1String("about")) {
        info.block(true);
    }
}

InertWebPage::InertWebPage(QWebEngineProfile* profile, QObject* parent) : QuillgateWebPage(profile, parent) {
    // Scripts of the main world only: the application world, where the library lives, keeps running.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // A child: it outlives the engine page, which may still ask it while going away.
    setUrlRequestInterceptor(new NothingFetched(this));
    installPageScripts(this);
}

bool InertWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // setHtml arrives as a data: address; a refresh to one shows nothing the program reads (the address
    // is not the one it waits for) and fetches nothing.
    return isMainFrame && (type == NavigationTypeTyped || url.scheme() == QLatin1String("data"));
}

}  // namespace qg::shell
