#include "platform/cookie_jar_merger.h"

#include <QDeadlineTimer>
#include <chrono>

#include "platform/cookie_jar_file.h"

namespace qg::platform {

namespace {

using namespace std::chrono_literals;

// Short enough that cookies follow soon after another scanner lets go of the jar.
constexpr std::chrono::milliseconds kRetryInterval = 50ms;
// At exit only: the window is gone by then, so a wait can no longer freeze it.
constexpr std::chrono::milliseconds kLastWait = 5s;

}  // namespace

CookieJarMerger::CookieJarMerger(QObject* parent) : QObject(parent) {
    retryTimer_.setInterval(kRetryInterval);
    connect(&retryTimer_, &QTimer::timeout, this, &CookieJarMerger::storePending);
}

CookieJarMerger::~CookieJarMerger() {
    const QDeadlineTimer deadline(kLastWait);
    for (const Pending& next : std::as_const(pending_)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        if (storeCookiesInJar(next.jarPath, next.host, next.cookies, left) == JarStore::Busy) {
            break;
        }
    }
}

void CookieJarMerger::merge(const QString& jarPath, const QString& host,
                            const QList<QNetworkCookie>& cookies) {
    if (cookies.isEmpty()) {
        return;
    }
    pending_.append({jarPath, host, cookies});
    // Behind cookies that already wait: a later reply's cookie must replace an earlier one, not the reverse.
    if (pending_.size() == 1) {
        storePending();
    }
}

void CookieJarMerger::storePending() {
    while (!pending_.isEmpty()) {
        const Pending& next = pending_.constFirst();
        const JarStore result = storeCookiesInJar(next.jarPath, next.host, next.cookies);
        if (result == JarStore::Busy) {
            retryTimer_.start();
            return;
        }
        pending_.removeFirst();
        emit merged(result == JarStore::Stored);
    }
    retryTimer_.stop();
}

}  // namespace qg::platform
