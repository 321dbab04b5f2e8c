#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A server that answers with whatever bytes the test writes, framed right or not, in the pieces it chooses:
// for the replies of hostile or broken registrars. Connections stay open unless a reply closes them.
namespace qg::testing {

struct RawReply {
    QList<QByteArray> pieces;  // written in order, each in a write of its own a few milliseconds apart
    bool close = false;        // the connection is closed after the last piece
    QByteArray endless;        // after the pieces: written again and again until the client goes away
};

class RawHttpServer : public QObject {
    Q_OBJECT
public:
    // The request's head and body as they arrived, and the connection's number (1 for the first).
    using Handler = std::function<RawReply(const QByteArray& request, int connection)>;

    explicit RawHttpServer(QObject* parent = nullptr);
    ~RawHttpServer() override;

    bool start(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    QString baseUrl() const;  // "http://127.0.0.1:PORT" or "http://[::1]:PORT"
    quint16 port() const;
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    QList<QByteArray> requests() const { return requests_; }
    int connections() const { return connections_; }
    // Clients that went away while an endless reply was being written.
    int hangUps() const { return hangUps_; }

    // The pieces of bytes cut every `size` bytes.
    static QList<QByteArray> split(const QByteArray& bytes, qsizetype size);

private:
    void onReadyRead(QTcpSocket* socket, int connection);
    void writePieces(QTcpSocket* socket, RawReply reply);

    QTcpServer* server_;
    Handler handler_;
    QList<QByteArray> requests_;
    int connections_ = 0;
    int hangUps_ = 0;
};

}  // namespace qg::testing
