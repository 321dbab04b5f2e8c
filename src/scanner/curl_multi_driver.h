#pragma once

#include <curl/curl.h>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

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
    struct Watch;

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void createMulti();
    void destroyMulti();
    void act(curl_socket_t socket, int events);
    void readDone();

    CURLM* multi_ = nullptr;
    QTimer timer_;
    std::map<curl_socket_t, std::unique_ptr<Watch>> watches_;
    curl_socket_t keptSocket_ = CURL_SOCKET_BAD;  // of the last transfer that ended well
};

}  // namespace qg::scanner
