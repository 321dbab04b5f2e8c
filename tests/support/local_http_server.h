#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace qg::testing {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived: headers in the order the client sent them.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query, as on the request line
    QByteArray version;
    HeaderList headers;
    QByteArray body;

    QByteArray path() const;                          // target without the query
    QByteArray header(const QByteArray& name) const;  // first header of that name, ignoring case
};

struct HttpReply {
    int status = 200;
    QByteArray reason = "OK";
    HeaderList headers;  // Content-Length and Connection are added by the server
    QByteArray body;
    int delayMs = 0;    // answer only after this long
    bool hang = false;  // never answer (the connection stays open until the server stops)
    // Send the head and only this many bytes of the body, then stall with the connection open (-1: all).
    int stallAfterBytes = -1;
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests and benchmarks. It runs in the
// thread that owns it: requests are served while that thread's event loop (or a local loop) runs.
// Every connection carries one request and is closed after the answer.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const RecordedRequest&)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    bool start();
    quint16 port() const;
    QString baseUrl() const;      // "http://127.0.0.1:PORT"
    QString hostAndPort() const;  // "127.0.0.1:PORT"

    // Answer for an exact path (query ignored); unknown paths answer 404. A route takes precedence over the
    // built-in cookie pages: /cookies/set?name=value&... and /cookies/set-httponly?... answer Set-Cookie
    // (Path=/, the second also HttpOnly) for each pair and redirect to /cookies, which answers the request's
    // cookies as JSON ({"cookies": {"name": "value"}}); /cookies/echo answers its Cookie header as text.
    void route(const QByteArray& path, const HttpReply& reply);
    // Answer everything neither routed nor built in; takes precedence over the 404.
    void setFallback(Handler handler);

    QList<RecordedRequest> requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Spins the event loop until at least count requests have arrived or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Requests whose client closed the connection before the answer was sent: given up or aborted.
    int hangUps() const { return hangUps_; }

    // Plain-text helpers.
    static HttpReply text(const QByteArray& body,
                          const QByteArray& contentType = "text/plain; charset=utf-8");
    static HttpReply html(const QByteArray& body);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);

    QTcpServer* server_;
    QHash<QByteArray, HttpReply> routes_;
    Handler fallback_;
    QList<RecordedRequest> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
    int hangUps_ = 0;
};

}  // namespace qg::testing
