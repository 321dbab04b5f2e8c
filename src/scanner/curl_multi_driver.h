#pragma once

#include <curl/curl.h>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QSocketNotifier;

// Runs libcurl's multi interface on the Qt event loop of the thread it lives on: curl tells which sockets
// to watch and when to wake it, socket notifiers and one timer call it back. No call ever waits, so the
// window stays responsive while transfers run.
namespace qg::scanner {

class CurlMultiDriver : public QObject {
    Q_OBJECT
public:
    explicit CurlMultiDriver(QObject* parent = nullptr);
    ~CurlMultiDriver() override;

    // Lets the driver open and close the connections of transfers on this handle (again after each reset
    // of the handle): it then knows which sockets stay open between transfers.
    void takeSocketsOf(CURL* easy);
    // Starts a transfer set up on the easy handle (owned by the caller, which keeps it until done or
    // removed). done() follows, never from inside this call.
    bool add(CURL* easy);
    // Ends a transfer that is under way; no done() follows for it.
    void remove(CURL* easy);
    // Closes every connection kept for later transfers (none may be under way).
    void dropConnections();
    // Closes the kept connections when the one the last transfer left has bytes or an end waiting that no
    // request asked for: they would be read as the next reply.
    void dropConnectionsWithStrayBytes();

signals:
    void done(CURL* easy, CURLcode result);

private:
    using Clock = std::chrono::steady_clock;
    struct Watch;

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocket(void* self, curl_socket_t socket);
    void createMulti();
    void destroyMulti();
    void act(curl_socket_t socket, int events);
    void onTimerFired();
    void readDone();

    CURLM* multi_ = nullptr;
    QTimer timer_;
    std::optional<Clock::time_point> due_;  // when curl wants to be woken; none when it does not
    Clock::time_point armedFor_;            // when timer_ fires, while it is active
    std::map<curl_socket_t, std::unique_ptr<Watch>> watches_;
    std::set<curl_socket_t> connections_;         // sockets the driver opened for curl and still open
    curl_socket_t keptSocket_ = CURL_SOCKET_BAD;  // of the last transfer that ended well
    bool adding_ = false;                         // inside curl_multi_add_handle()
};

}  // namespace qg::scanner
