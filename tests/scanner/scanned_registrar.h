#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "local_http_server.h"

class QTcpServer;
class QTcpSocket;

// A registrar's answer page as the scan reads it, and a registrar on 127.0.0.1 that keeps its connections
// open between names as an HTTP/1.1 server does.
namespace qg::testing {

// The page for one name: the number of answer cells depends on the name asked ("none…" no cell, "one…"
// one, "three…" three, anything else one), the texts are UTF-8.
HttpReply registrarPage(const QString& name);

// The domainToCheck value of a request target, %XX escapes decoded.
QString askedName(const QByteArray& target);

// Answers every request with registrarPage(the name asked) unless a handler is set, on connections that
// stay open (keep-alive). Only the status, headers and body of a reply are used.
class KeepAliveRegistrar : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const RecordedRequest&)>;

    explicit KeepAliveRegistrar(QObject* parent = nullptr);
    ~KeepAliveRegistrar() override;

    bool start();
    QString hostAndPort() const;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Request targets in the order they came; kept unless recording is off (a long benchmark).
    QList<QByteArray> targets() const { return targets_; }
    void setRecording(bool on) { recording_ = on; }
    int connections() const { return connections_; }
    // Closes every open connection, as a server does with idle ones.
    void closeConnections();

private:
    void onReadyRead(QTcpSocket* socket);

    QTcpServer* server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    Handler handler_;
    QList<QByteArray> targets_;
    bool recording_ = true;
    int connections_ = 0;
};

}  // namespace qg::testing
