#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include "shell/browser_page.h"

class QWebEngineProfile;

namespace qg::shell {

// Refuses every request but those for data: and about: addresses.
class NothingFetched final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// An engine page for HTML the program did not write (a fragment cut out of a third-party page): the HTML's
// own scripts do not run, it reads no local file and fetches nothing, and it goes nowhere on its own. The
// page script library still runs in its own world, so that the program reads the rendered document.
// Show documents on it with setHtml and a base address that is not a file's.
class InertWebPage final : public QuillgateWebPage {
    Q_OBJECT
public:
    explicit InertWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    // Only the program's own loads: no link, form, refresh or frame of the document.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace qg::shell
