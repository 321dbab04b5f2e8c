#pragma once

class QObject;
class QWebEngineProfile;

namespace qg::session {

// The one web profile of quillgate: cookies, cache and local storage kept below the program folder. It
// carries the SharedCookieLoader of the shared cookie jar, which start-up drives.
QWebEngineProfile* createBrowserProfile(QObject* parent = nullptr);

}  // namespace qg::session
