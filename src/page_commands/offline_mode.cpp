/*
 * Works offline by installing one shared request interceptor on every registered profile and
 * flipping its flag. Watched pages whose loads it refused get a local notice page, and their
 * addresses are kept so that leaving offline loads them again. The interceptor is made on the
 * first toggle and is taken off the profiles before it is destroyed.
 */
#include "page_commands/offline_mode.h"

#include <QAction>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>
#include <utility>

namespace qg::page_commands {

class OfflineInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    // Called for each request of a profile it is installed on; does nothing while online.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!offline) {
            return;
        }
        // Local documents (about:, data:, file:, the program's own resources) are no network requests.
        const QString scheme = info.requestUrl().scheme();
        // Only network schemes are blocked, so a file: or data: request still goes through while
        // offline.
        if (scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"ws" ||
            scheme == u"wss") {
            info.block(true);
        }
    }

    std::atomic<bool> offline = false;
};

OfflineMode::OfflineMode(QWebEngineProfile* profile, QAction* item, QObject* parent)
    : QObject(parent), profiles_{QPointer<QWebEngineProfile>(profile)}, item_(item) {
    connect(item_, &QAction::triggered, this, &OfflineMode::toggle);
    item_->setEnabled(true);
}

// A profile keeps only a plain pointer to its interceptor, so each live profile is told to drop it
// before the unique_ptr destroys it.
OfflineMode::~OfflineMode() {
    if (interceptor_ != nullptr) {
        for (const QPointer<QWebEngineProfile>& profile : std::as_const(profiles_)) {
            if (profile != nullptr) {
                profile->setUrlRequestInterceptor(nullptr);
            }
        }
    }
}

void OfflineMode::addProfile(QWebEngineProfile* profile) {
    // A profile already listed is neither added nor installed twice.
    if (profiles_.contains(profile)) {
        return;
    }
    // Destroyed profiles are pruned, so the list does not grow with dead entries.
    profiles_.removeIf([](const QPointer<QWebEngineProfile>& gone) { return gone.isNull(); });
    profiles_.append(profile);
    // A profile added after the first toggle joins the current state at once.
    if (interceptor_ != nullptr) {
        profile->setUrlRequestInterceptor(interceptor_.get());
    }
}

bool OfflineMode::isOffline() const {
    return interceptor_ != nullptr && interceptor_->offline;
}

void OfflineMode::toggle() {
    if (interceptor_ == nullptr) {
        // The first toggle makes the interceptor and installs it on every live profile; later
        // toggles only flip the flag.
        interceptor_ = std::make_unique<OfflineInterceptor>();
        for (const QPointer<QWebEngineProfile>& profile : std::as_const(profiles_)) {
            if (profile != nullptr) {
                profile->setUrlRequestInterceptor(interceptor_.get());
            }
        }
    }
    interceptor_->offline = !interceptor_->offline;
    // The check mark is set from the state read back, not from the action's own toggle.
    item_->setChecked(isOffline());
    if (!isOffline()) {
        // What was refused is asked for now, where the user left it.
        const auto refused = std::exchange(refused_, {});
        for (const auto& [page, url] : refused) {
            // Only a page still at its refused address is loaded again; a closed page, or one the
            // user has moved on from, is left alone.
            if (page != nullptr && page->url() == url) {
                page->load(url);
            }
        }
    }
}

void OfflineMode::watch(QWebEnginePage* page) {
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo& info) {
        // The engine's own page for a refused request is in English and names an error code.
        constexpr int kBlockedByClient = -20;
        // Acts only on failed loads that the interceptor refused while offline.
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || !isOffline() ||
            info.errorCode() != kBlockedByClient) {
            return;
        }
        const QUrl url = info.url();
        // The page and address are recorded so that toggle can load them again once offline ends.
        refused_.append({QPointer<QWebEnginePage>(page), url});
        // Not inside the engine's report of the failed load.
        QTimer::singleShot(0, page, [page, url] { page->setHtml(offlinePageHtml(url.toString()), url); });
    });
}

// The address is HTML-escaped before it fills %1, so an address holding < or & shows as text.
QString OfflineMode::offlinePageHtml(const QString& address) {
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>脱机工作</title></head>"
               "<body style=\"font-family: sans-serif; margin: 3em\">"
               "<h2>脱机工作已打开，网页没有打开</h2>"
               "<p>浏览器正在脱机工作，不向网络要任何网页：</p><p><b>%1</b></p>"
               "<p>要打开它，请点菜单“文件”中的“脱机工作”取消勾选，这个网页会自动重新打开。</p>"
               "</body></html>")
        .arg(address.toHtmlEscaped());
}

}  // namespace qg::page_commands
