#pragma once

#include <QList>
#include <QString>

class QObject;
class QWebEnginePage;
class QWebEngineProfile;

namespace qg::shell {

// The one web profile of quillgate: cookies, cache and local storage kept below the program folder. It
// carries the SharedCookieLoader of the shared cookie jar, which start-up drives.
QWebEngineProfile* createBrowserProfile(QObject* parent = nullptr);

struct PageScript {
    QString name;
    QString source;
};

// Injects the page script library into every frame of page at document creation, in the application's own
// script world. Per page rather than per profile: a page whose renderer crashed gets the scripts of the
// profile no more, but its own ones again.
void installPageScripts(QWebEnginePage* page);

// The page script library's modules in injection order (the core module carries the web channel client).
QList<PageScript> pageScripts();

}  // namespace qg::shell
