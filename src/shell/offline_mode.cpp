/*
 * Lets a menu item switch the browser profile into a mode in which requests over http, https, ftp,
 * ws and wss are blocked. The interceptor is made and installed on the profile at the first
 * toggle; after that only its atomic flag flips. The item's check mark is always set from the
 * state read back, and the destructor takes the interceptor off the profile if the profile still
 * exists.
 */
#include "shell/offline_mode.h"

#include <QAction>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>

namespace qg::shell {

class OfflineInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!offline) {
            return;
        }
        // Local documents (about:, data:, file:, the program's own resources) are no network requests.
        const QString scheme = info.requestUrl().scheme();
        // Other schemes pass even while offline, so local documents still open.
        if (scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"ws" ||
            scheme == u"wss") {
            info.block(true);
        }
    }

    // Written by toggle and read on each intercepted request.
    std::atomic<bool> offline = false;
};

OfflineMode::OfflineMode(QWebEngineProfile* profile, QAction* item, QObject* parent)
    : QObject(parent), profile_(profile), item_(item) {
    connect(item_, &QAction::triggered, this, &OfflineMode::toggle);
    item_->setEnabled(true);
}

OfflineMode::~OfflineMode() {
    // profile_ is a QPointer, so it is null once the profile is gone and no call reaches a
    // destroyed profile.
    if (interceptor_ != nullptr && profile_ != nullptr) {
        profile_->setUrlRequestInterceptor(nullptr);
    }
}

bool OfflineMode::isOffline() const {
    return interceptor_ != nullptr && interceptor_->offline;
}

void OfflineMode::toggle() {
    if (interceptor_ == nullptr) {
        interceptor_ = std::make_unique<OfflineInterceptor>();
        profile_->setUrlRequestInterceptor(interceptor_.get());
    }
    interceptor_->offline = !interceptor_->offline;
    item_->setChecked(isOffline());
}

}  // namespace qg::shell
