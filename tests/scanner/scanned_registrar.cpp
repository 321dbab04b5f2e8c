/*
 * Builds the registrar answers for the scan tests, reads the asked name back from a request
 * target, and runs a TCP registrar that keeps connections open. registrarPage picks a page by the
 * name's prefix. KeepAliveRegistrar parses each request from a per-socket buffer, records its
 * target while recording_ is set, and replies through handler_ when one is set, or registrarPage
 * otherwise. Replies carry Content-Length and the socket is left open, so one connection can serve
 * many requests until closeConnections or the client ends it.
 */
#include "scanned_registrar.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace qg::testing {

HttpReply registrarPage(const QString& name) {
    const QByteArray domain = name.toUtf8();
    auto cell = [](const QByteArray& full, const QByteArray& answer) {
        // The domain, one tag, then the answer: the scan's pattern skips exactly one tag between them.
        return "<tr><td bgcolor=\"#FFFFFF\" class=\"ll\">" + full + "<font color=\"#FF0000\">" + answer +
               "</font></td></tr>\n";
    };
    QByteArray body = "<html><body><table>\n";
    // Prefixes are checked in order: "three" gives three cells, "none" gives no answer cell, "one"
    // gives one free cell, and any other name gives one taken com cell.
    if (name.startsWith(QLatin1String("three"))) {
        body += cell(domain + ".com", "已被注册") + cell(domain + ".net", "未被注册") +
                cell(domain + ".cn", "已被注册");
    } else if (name.startsWith(QLatin1String("none"))) {
        body += "<tr><td>没有结果</td></tr>\n";
    } else if (name.startsWith(QLatin1String("one"))) {
        body += cell(domain + ".com", "未被注册");
    } else {
        body += cell(domain + ".com", "已被注册");
    }
    body += "</table></body></html>\n";
    return LocalHttpServer::html(body);
}

QString askedName(const QByteArray& target) {
    // Without a '?', indexOf returns -1, so the whole target is parsed. The value is fully
    // decoded, so %20 comes back as a space.
    return QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1)))
        .queryItemValue(QStringLiteral("domainToCheck"), QUrl::FullyDecoded);
}

KeepAliveRegistrar::KeepAliveRegistrar(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal can stand for several.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++connections_;
            // Parenting the socket to this lets closeConnections find it and ties its lifetime to
            // the server.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

KeepAliveRegistrar::~KeepAliveRegistrar() = default;

bool KeepAliveRegistrar::start() {
    return server_->listen(QHostAddress::LocalHost, 0);
}

QString KeepAliveRegistrar::hostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_->serverPort());
}

void KeepAliveRegistrar::closeConnections() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->disconnectFromHost();
    }
}

void KeepAliveRegistrar::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Requests without a body: each ends at its empty line.
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.version = requestLine.value(2);
        // The parsed request and its 4-byte terminator are dropped before the next one is searched
        // for.
        buffer.remove(0, end + 4);
        if (recording_) {
            targets_.append(request.target);
        }
        const HttpReply reply = handler_ ? handler_(request) : registrarPage(askedName(request.target));
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
        for (const auto& [name, value] : reply.headers) {
            bytes += name + ": " + value + "\r\n";
        }
        // Content-Length marks where the reply ends, so the client need not wait for the
        // connection to close.
        bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        socket->write(bytes);
    }
}

}  // namespace qg::testing
