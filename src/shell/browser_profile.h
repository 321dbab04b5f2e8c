#pragma once

#include <QString>

class QObject;
class QWebEngineProfile;

namespace qg::shell {

// The one web profile of quillgate: cookies, cache and local storage kept below the program folder, and the
// page script library injected into every page's main frame at document creation, in the application's own
// script world.
QWebEngineProfile* createBrowserProfile(QObject* parent = nullptr);

// The source of the page script library (the web channel client followed by the program's own functions).
QString pageScriptSource();

}  // namespace qg::shell
