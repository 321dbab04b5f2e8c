#pragma once

#include <QString>

class QObject;
class QWebEngineProfile;

namespace qg::shell {

// The one web profile of quillgate: cookies, cache and local storage kept below the program folder, and the
// page script library injected into every page's main frame at document creation, in the application's own
// script world. The cookies of the shared cookie jar are loaded into it.
QWebEngineProfile* createBrowserProfile(QObject* parent = nullptr);

// Puts the cookies of the per-user cookie jar file (written by domain-scanner) into the profile.
void loadSharedCookies(QWebEngineProfile* profile, const QString& jarPath);

// The source of the page script library (the web channel client followed by the program's own functions).
QString pageScriptSource();

}  // namespace qg::shell
