/*
 * Polls a condition and runs a fresh event loop for pollMs between checks, so that timers, sockets
 * and signals make progress during the wait.
 */
#include "wait_for.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace qg::testing {

bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(pollMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace qg::testing
