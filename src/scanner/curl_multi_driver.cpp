#include "scanner/curl_multi_driver.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <mutex>

namespace qg::scanner {

// The notifiers of one socket curl asked to be watched.
struct CurlMultiDriver::Watch {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
    bool wanted = false;  // curl watches the socket now
};

namespace {

// A notifier that curl no longer needs may be the one whose signal is being delivered: it is switched
// off now and deleted once control is back in the event loop.
void retire(std::unique_ptr<QSocketNotifier>& notifier) {
    if (notifier) {
        notifier->setEnabled(false);
        notifier->disconnect();
        notifier.release()->deleteLater();
    }
}

}  // namespace

CurlMultiDriver::CurlMultiDriver(QObject* parent) : QObject(parent) {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CurlMultiDriver::onTimerFired);
    createMulti();
}

CurlMultiDriver::~CurlMultiDriver() {
    destroyMulti();
}

void CurlMultiDriver::createMulti() {
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMultiDriver::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMultiDriver::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

void CurlMultiDriver::destroyMulti() {
    if (!multi_) {
        return;
    }
    curl_multi_cleanup(multi_);  // closes the kept connections; curl says goodbye to each socket first
    multi_ = nullptr;
    timer_.stop();
    due_.reset();
    for (auto& [socket, watch] : watches_) {
        retire(watch->read);
        retire(watch->write);
    }
    watches_.clear();
}

void CurlMultiDriver::takeSocketsOf(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlMultiDriver::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlMultiDriver::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

void CurlMultiDriver::dropConnections() {
    keptSocket_ = CURL_SOCKET_BAD;
    destroyMulti();
    createMulti();
}

void CurlMultiDriver::dropConnectionsWithStrayBytes() {
    if (keptSocket_ == CURL_SOCKET_BAD) {
        return;
    }
    pollfd kept{keptSocket_, POLLIN, 0};
    if (::poll(&kept, 1, 0) > 0) {
        dropConnections();
    }
}

bool CurlMultiDriver::add(CURL* easy) {
    adding_ = true;
    const CURLMcode added = curl_multi_add_handle(multi_, easy);
    adding_ = false;
    if (added != CURLM_OK) {
        return false;
    }
    // The request goes out now rather than one turn of the event loop later; a transfer that has already
    // ended is reported from the event loop, never from inside this call.
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    if (running == 0) {
        QTimer::singleShot(0, this, [this] { readDone(); });
    }
    return true;
}

void CurlMultiDriver::remove(CURL* easy) {
    curl_multi_remove_handle(multi_, easy);
}

curl_socket_t CurlMultiDriver::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD) {
        static_cast<CurlMultiDriver*>(self)->connections_.insert(socket);
    }
    return socket;
}

int CurlMultiDriver::closeSocket(void* self, curl_socket_t socket) {
    auto* driver = static_cast<CurlMultiDriver*>(self);
    driver->connections_.erase(socket);
    if (driver->keptSocket_ == socket) {
        driver->keptSocket_ = CURL_SOCKET_BAD;  // its number may soon be another socket's
    }
    if (const auto found = driver->watches_.find(socket); found != driver->watches_.end()) {
        // Kept, switched off, for the next socket that gets the same number (the next connection, most
        // often).
        Watch& watch = *found->second;
        watch.wanted = false;
        for (QSocketNotifier* notifier : {watch.read.get(), watch.write.get()}) {
            if (notifier) {
                notifier->setEnabled(false);
            }
        }
    }
    return ::close(socket);
}

int CurlMultiDriver::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto* driver = static_cast<CurlMultiDriver*>(self);
    auto found = driver->watches_.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (found != driver->watches_.end()) {
            Watch& watch = *found->second;
            watch.wanted = false;
            if (watch.write) {
                watch.write->setEnabled(false);
            }
            // A connection kept for the next request keeps its read notifier on, rather than having it
            // switched off and on again for every request; bytes or an end coming while no transfer asks
            // switch it off (see act()). Other sockets (a name lookup's) are closed without notice.
            if (watch.read && !driver->connections_.contains(socket)) {
                watch.read->setEnabled(false);
            }
        }
        return 0;
    }
    if (found == driver->watches_.end()) {
        found = driver->watches_.emplace(socket, std::make_unique<Watch>()).first;
    }
    Watch& watch = *found->second;
    watch.wanted = true;
    const auto watchFor = [driver, socket](std::unique_ptr<QSocketNotifier>& notifier,
                                           QSocketNotifier::Type type, bool wanted, int events) {
        if (!wanted) {
            if (notifier) {
                notifier->setEnabled(false);
            }
            return;
        }
        if (!notifier) {
            notifier = std::make_unique<QSocketNotifier>(socket, type);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, driver,
                             [driver, socket, events] { driver->act(socket, events); });
        }
        notifier->setEnabled(true);
    };
    watchFor(watch.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT,
             CURL_CSELECT_IN);
    watchFor(watch.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT,
             CURL_CSELECT_OUT);
    return 0;
}

int CurlMultiDriver::onTimer(CURLM*, long timeoutMs, void* self) {
    auto* driver = static_cast<CurlMultiDriver*>(self);
    if (timeoutMs == 0 && driver->adding_) {
        return 0;  // add() acts at once
    }
    if (timeoutMs < 0) {
        driver->due_.reset();  // a timer still running finds nothing due
        return 0;
    }
    // Every request of a scan moves its time limit a little later: the timer set for an earlier moment is
    // kept and, when it fires early, set again for what is then due, rather than set anew per request.
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(timeoutMs);
    driver->due_ = due;
    if (!driver->timer_.isActive() || driver->armedFor_ > due) {
        // Even a time-out of 0 waits for the event loop: curl must not be called back from inside itself.
        driver->armedFor_ = due;
        driver->timer_.start(static_cast<int>(timeoutMs));
    }
    return 0;
}

void CurlMultiDriver::onTimerFired() {
    if (!due_) {
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now());
    if (left.count() > 0) {
        armedFor_ = *due_;
        timer_.start(static_cast<int>(left.count()));
        return;
    }
    due_.reset();
    act(CURL_SOCKET_TIMEOUT, 0);
}

void CurlMultiDriver::act(curl_socket_t socket, int events) {
    if (!multi_) {
        return;
    }
    if (socket != CURL_SOCKET_TIMEOUT) {
        const auto found = watches_.find(socket);
        if (found != watches_.end() && !found->second->wanted) {
            // A kept connection with bytes or an end that no request asked for: left to the check before
            // its next use.
            if (found->second->read) {
                found->second->read->setEnabled(false);
            }
            return;
        }
    }
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    readDone();
}

void CurlMultiDriver::readDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        keptSocket_ = CURL_SOCKET_BAD;
        if (result == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &keptSocket_);
        }
        curl_multi_remove_handle(multi_, easy);
        emit done(easy, result);
        if (!multi_) {
            return;
        }
    }
}

}  // namespace qg::scanner
