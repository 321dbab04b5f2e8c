/*
 * A loopback test server built on QTcpServer. It cuts the incoming bytes into HTTP requests by the
 * end of the head and the Content-Length, records each request, and answers it with the RawReply
 * the handler returns. With no handler it sends a 404 and closes. Each socket keeps its unparsed
 * bytes in a "buffer" property between reads, and connections are numbered from 1 in the order
 * they arrive. Replies are written piece by piece on timers. An endless tail is kept topped up
 * while the client stays connected, and a client that goes away during it is counted in hangUps.
 */
#include "raw_http_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace qg::testing {

namespace {

// The pause between two pieces, so that each piece reaches the client in a write of its own.
constexpr int kPieceGapMs = 3;

// The Content-Length of a request head, 0 when it has none.
qsizetype bodyLength(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            return line.mid(colon + 1).trimmed().toLongLong();
        }
    }
    return 0;
}

}  // namespace

RawHttpServer::RawHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Every pending connection is taken. Each socket is parented to the server, and
        // deleteLater frees it once it disconnects.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            const int connection = ++connections_;
            socket->setParent(this);
            socket->setProperty("buffer", QByteArray());
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket, connection] { onReadyRead(socket, connection); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

RawHttpServer::~RawHttpServer() = default;

bool RawHttpServer::start(const QHostAddress& address) {
    // Port 0 lets the system pick a free port; port() reads back the one it chose.
    return server_->listen(address, 0);
}

quint16 RawHttpServer::port() const {
    return server_->serverPort();
}

QString RawHttpServer::baseUrl() const {
    const QHostAddress address = server_->serverAddress();
    // IPv6 addresses are put in brackets so the port can follow them in a URL.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

QList<QByteArray> RawHttpServer::split(const QByteArray& bytes, qsizetype size) {
    QList<QByteArray> pieces;
    // size must be above zero. The last piece may be shorter, and an empty input gives no pieces.
    for (qsizetype at = 0; at < bytes.size(); at += size) {
        pieces.append(bytes.mid(at, size));
    }
    return pieces;
}

void RawHttpServer::onReadyRead(QTcpSocket* socket, int connection) {
    // Bytes left over from the last read come first, so a request split across reads is joined
    // back together.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            break;
        }
        // For example, with "\r\n\r\n" found at index 36 and a Content-Length of 7, the request
        // needs 36 + 4 + 7 = 47 bytes. If fewer have arrived, the loop waits for the next read.
        const qsizetype length = end + 4 + bodyLength(buffer.left(end));
        if (buffer.size() < length) {
            break;
        }
        const QByteArray request = buffer.left(length);
        buffer.remove(0, length);
        requests_.append(request);
        // Several requests sent back to back in one read are answered one after another, in order.
        writePieces(socket,
                    handler_ ? handler_(request, connection) : RawReply{{"HTTP/1.1 404 No\r\n\r\n"}, true, {}});
    }
    // Whatever is left, an unfinished request, is kept for the next read.
    socket->setProperty("buffer", buffer);
}

void RawHttpServer::writePieces(QTcpSocket* socket, RawReply reply) {
    // A disconnected socket is freed with deleteLater, so the timer callbacks check this pointer
    // before using the socket again.
    QPointer<QTcpSocket> guarded(socket);
    if (!reply.pieces.isEmpty()) {
        socket->write(reply.pieces.takeFirst());
        socket->flush();
        // The callback holds its own copy of the reply with the first piece already taken, so each
        // call writes the next piece.
        QTimer::singleShot(kPieceGapMs, this, [this, guarded, reply] {
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState) {
                writePieces(guarded, reply);
            } else if (!reply.endless.isEmpty()) {
                ++hangUps_;
            }
        });
        return;
    }
    if (!reply.endless.isEmpty()) {
        // Kept just ahead of the client: the server's own memory stays small however long it runs.
        if (socket->bytesToWrite() < 256 * 1024) {
            for (int i = 0; i < 64; ++i) {
                socket->write(reply.endless);
            }
        }
        // The check repeats every millisecond until the socket is no longer connected.
        QTimer::singleShot(1, this, [this, guarded, reply] {
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState) {
                writePieces(guarded, reply);
            } else {
                ++hangUps_;
            }
        });
        return;
    }
    // A close happens only after the last piece, and only for replies without an endless tail.
    if (reply.close) {
        socket->disconnectFromHost();
    }
}

}  // namespace qg::testing
