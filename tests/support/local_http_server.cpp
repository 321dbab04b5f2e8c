/*
 * A small HTTP/1.1 server on the loopback interface for tests. Each accepted socket buffers bytes
 * in pending_ until parseRequest finds a complete head and Content-Length body. The request is
 * then recorded in requests_ and answered by answer, which picks an exact-path route, then the
 * built-in cookie pages, then the fallback handler, then a 404. A reply closes its connection
 * after writing unless it hangs or stalls, and may be sent after a delay. Socket properties mark
 * when a request arrived and when its answer went out, so a disconnect between the two counts as a
 * hang-up.
 */
#include "local_http_server.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

#include "wait_for.h"

namespace qg::testing {

namespace {

// Set on a connection once its request has arrived, and once its answer is on the way.
constexpr char kRequested[] = "qgRequested";
constexpr char kAnswered[] = "qgAnswered";

// Parses a complete head and body out of buffer; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, RecordedRequest& request) {
    // Until the blank line ending the head has arrived, nothing is parsed and the caller keeps
    // buffering.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // value() turns a missing part of the request line into an empty array instead of failing.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.version = requestLine.value(2);
    request.headers.clear();
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or with nothing before it, are skipped.
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            // The last Content-Length header wins, and a value that does not parse counts as 0.
            contentLength = value.toLongLong();
        }
    }
    const qsizetype bodyStart = headEnd + 4;
    // Worked example: a head ending at offset 100 puts the body at 104, so Content-Length 10 needs
    // a buffer of at least 114 bytes.
    if (buffer.size() - bodyStart < contentLength) {
        return false;
    }
    // Bytes beyond Content-Length are dropped with the buffer.
    request.body = buffer.mid(bodyStart, contentLength);
    return true;
}

// The cookie pages every server offers, as test web servers do; nullopt for any other path.
//   /cookies/set?name=value&...           Set-Cookie (Path=/) for each pair, then a redirect to /cookies
//   /cookies/set-httponly?name=value&...  the same with HttpOnly
//   /cookies/echo                         the request's Cookie header as plain text
//   /cookies                              the request's cookies as JSON: {"cookies": {"name": "value"}}
std::optional<HttpReply> cookiePage(const RecordedRequest& request) {
    const QByteArray path = request.path();
    const bool httpOnly = path == "/cookies/set-httponly";
    if (path == "/cookies/set" || httpOnly) {
        HttpReply reply = LocalHttpServer::html("<!DOCTYPE html><a href=\"/cookies\">cookies</a>");
        reply.status = 302;
        reply.reason = "Found";
        reply.headers.append({QByteArray("Location"), QByteArray("/cookies")});
        const qsizetype query = request.target.indexOf('?');
        const QList<QByteArray> pairs =
            query < 0 ? QList<QByteArray>() : request.target.mid(query + 1).split('&');
        for (const QByteArray& pair : pairs) {
            if (pair.isEmpty()) {
                continue;
            }
            // As written in the query: a request line holds no CR, LF or space to break the header.
            reply.headers.append(
                {QByteArray("Set-Cookie"), pair + "; Path=/" + (httpOnly ? "; HttpOnly" : "")});
        }
        return reply;
    }
    if (path == "/cookies/echo") {
        return LocalHttpServer::text(request.header("Cookie"));
    }
    if (path == "/cookies") {
        QJsonObject cookies;
        // A header "a=1; b" becomes {"a":"1","b":""}, and a repeated name keeps its last value.
        for (const QByteArray& pair : request.header("Cookie").split(';')) {
            const QByteArray trimmed = pair.trimmed();
            if (trimmed.isEmpty()) {
                continue;
            }
            const qsizetype equals = trimmed.indexOf('=');
            const QByteArray name = equals < 0 ? trimmed : trimmed.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : trimmed.mid(equals + 1);
            cookies.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        }
        return LocalHttpServer::text(
            QJsonDocument(QJsonObject{{"cookies", cookies}}).toJson(QJsonDocument::Compact),
            "application/json");
    }
    return std::nullopt;
}

}  // namespace

QByteArray RecordedRequest::path() const {
    const qsizetype query = target.indexOf('?');
    // The query after the first '?' is cut off, so routes match on the path alone.
    return query < 0 ? target : target.left(query);
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // The first header with a case-insensitively equal name wins; an absent header gives
            // an empty array.
            return value;
        }
    }
    return {};
}

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::start() {
    // Port 0 has the system pick a free port, which port() reads back after listening.
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 LocalHttpServer::port() const {
    return server_->serverPort();
}

QString LocalHttpServer::baseUrl() const {
    return QStringLiteral("http://") + hostAndPort();
}

QString LocalHttpServer::hostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void LocalHttpServer::route(const QByteArray& path, const HttpReply& reply) {
    // Routing the same path again replaces the earlier reply.
    routes_.insert(path, reply);
}

void LocalHttpServer::setFallback(Handler handler) {
    fallback_ = std::move(handler);
}

bool LocalHttpServer::waitForRequests(int count, int timeoutMs) {
    // Counts every request recorded since the server started, not only new ones.
    return waitFor([this, count] { return requests_.size() >= count; }, timeoutMs);
}

HttpReply LocalHttpServer::text(const QByteArray& body, const QByteArray& contentType) {
    HttpReply reply;
    reply.headers.append({"Content-Type", contentType});
    reply.body = body;
    return reply;
}

HttpReply LocalHttpServer::html(const QByteArray& body) {
    return text(body, "text/html; charset=utf-8");
}

void LocalHttpServer::onNewConnection() {
    // Drains every pending connection per signal; reparenting ties each socket's lifetime to the
    // server.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            // Only a request that arrived but whose answer never started counts, as with a hanging
            // reply or a delay still pending.
            if (socket->property(kRequested).toBool() && !socket->property(kAnswered).toBool()) {
                ++hangUps_;
            }
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket) {
    // Bytes build up across readyRead signals, because a request may arrive in pieces.
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    RecordedRequest request;
    if (!parseRequest(buffer, request)) {
        return;
    }
    pending_.remove(socket);
    socket->setProperty(kRequested, true);
    requests_.append(request);
    answer(socket, request);
}

void LocalHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request) {
    HttpReply reply;
    // Routes take precedence over the cookie pages, and both over the fallback.
    if (auto routed = routes_.constFind(request.path()); routed != routes_.constEnd()) {
        reply = *routed;
    } else if (std::optional<HttpReply> page = cookiePage(request)) {
        reply = *page;
    } else if (fallback_) {
        reply = fallback_(request);
    } else {
        reply = text("not found");
        reply.status = 404;
        reply.reason = "Not Found";
    }
    // A hanging reply writes nothing and leaves the connection open until the client closes it.
    if (reply.hang) {
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        bytes += name + ": " + value + "\r\n";
    }
    // Content-Length is always the full body size, so a stalled reply keeps the client waiting;
    // with a 1000-byte body and stallAfterBytes 200, only 200 bytes go out and the connection
    // stays open.
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    const bool stall = reply.stallAfterBytes >= 0 && reply.stallAfterBytes < reply.body.size();
    bytes += stall ? reply.body.left(reply.stallAfterBytes) : reply.body;
    // A delayed send may run after the client disconnected and the socket was deleted, so the
    // socket is held by QPointer.
    QPointer<QTcpSocket> guarded(socket);
    auto send = [guarded, bytes, stall] {
        if (guarded) {
            // Marking the answer before writing means a disconnect from here on is no longer
            // counted as a hang-up.
            guarded->setProperty(kAnswered, true);
            guarded->write(bytes);
            if (!stall) {
                guarded->disconnectFromHost();
            }
        }
    };
    if (reply.delayMs > 0) {
        // The timer is bound to the server, so it never fires after the server is destroyed.
        QTimer::singleShot(reply.delayMs, this, send);
    } else {
        send();
    }
}

}  // namespace qg::testing
