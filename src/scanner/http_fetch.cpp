#include "scanner/http_fetch.h"

#include <QTcpSocket>
#include <optional>

#include "common/gbk_text.h"
#include "platform/app_paths.h"
#include "scanner/http_wire.h"
#include "scanner/request_headers.h"
#include "scanner/set_cookie_lines.h"
#include "scanner/url_parts.h"

namespace qg::scanner {

namespace {

// A registrar's page is a few kilobytes; a reply that goes on past this is dropped rather than held in
// memory until the program runs out of it.
constexpr qint64 kLargestBody = 16 * 1024 * 1024;
constexpr int kMostRedirects = 10;

struct Endpoint {
    QString host;
    int port = 80;
};

// The proxy of the proxy argument: none when it is blank, an invalid one when it names no usable host and
// port.
std::optional<Endpoint> proxyFor(const QString& proxyText, bool* valid) {
    *valid = true;
    QString proxy = text::removeAllSpaces(proxyText);
    if (proxy.isEmpty()) {
        return std::nullopt;
    }
    if (proxy.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        proxy.remove(0, 7);
    }
    while (proxy.endsWith(u'/')) {
        proxy.chop(1);
    }
    const qsizetype colon = proxy.lastIndexOf(u':');
    const QString host = colon < 0 ? proxy : proxy.left(colon);
    bool ok = true;
    const int port = colon < 0 ? 80 : proxy.mid(colon + 1).toInt(&ok);
    if (host.isEmpty() || !ok || port <= 0 || port > 65535) {
        *valid = false;
        return std::nullopt;
    }
    return Endpoint{host, port};
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Where the request goes on its current leg: the first address, then every redirect's.
struct HttpFetcher::Hop {
    FetchRequest request;
    bool post = false;
    QString url;   // of this leg
    QString host;  // lower case, without the port
    int port = 80;
    QByteArray target;  // path and query as they go out
    std::optional<Endpoint> proxy;
    QString headers;  // the caller's headers, completed
    int redirects = 0;
    bool hasCredentials = false;
    bool authorizationSent = false;
    QByteArray authorization;

    // False when the URL names no host or no valid port.
    bool aimAt(const QString& address) {
        url = address;
        host = UrlHost(address, false);
        port = UrlPort(address);
        QString path = UrlPath(address);
        // A fragment belongs to the page, not to the request.
        if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
            path.truncate(hash);
        }
        target = urlBytes(path.isEmpty() ? QStringLiteral("/") : path, false);
        return !host.isEmpty() && port > 0 && !host.contains(u'@');
    }

    QByteArray hostHeader() const {
        return (port == 80 ? host : host + u':' + QString::number(port)).toUtf8();
    }
};

HttpFetcher::HttpFetcher(QObject* parent) : QObject(parent), cookieJarPath_(platform::sharedCookieJarPath()) {
    timeLimit_.setSingleShot(true);
    timeLimit_.setTimerType(Qt::PreciseTimer);
    connect(&timeLimit_, &QTimer::timeout, this, [this] {
        // A reply whose last bytes are already here has finished: it is used, not dropped for the time.
        if (socket_ && reader_ && socket_->bytesAvailable() > 0) {
            onReadyRead();
            if (!busy_) {
                return;
            }
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(
            std::chrono::milliseconds(timeLimit_.interval()));
        finish(FetchFailure::TimedOut, QStringLiteral("%1 秒内没有回复").arg(seconds.count()));
    });
}

HttpFetcher::~HttpFetcher() = default;

bool HttpFetcher::fetch(const FetchRequest& request) {
    if (busy_) {
        return false;  // one request at a time
    }
    busy_ = true;
    hop_ = std::make_unique<Hop>();
    hop_->request = request;
    const std::chrono::milliseconds limit =
        request.timeLimitSeconds > 0 ? std::chrono::seconds(request.timeLimitSeconds) : defaultTimeLimit_;
    timeLimit_.start(limit);

    const QString verb = request.method.toUpper();
    hop_->post = verb == QLatin1String("POST");
    bool proxyValid = true;
    hop_->proxy = proxyFor(request.proxy, &proxyValid);
    QString refusal;
    if (!verb.isEmpty() && verb != QLatin1String("GET") && !hop_->post) {
        refusal = QStringLiteral("不支持的请求方法：%1").arg(request.method);
    } else if (!proxyValid) {
        refusal = QStringLiteral("代理地址无效：%1").arg(request.proxy);
    } else if (!hop_->aimAt(request.url)) {
        refusal = QStringLiteral("地址无效：%1").arg(request.url);
    }
    if (!refusal.isEmpty()) {
        // Never from inside the call: the caller is not ready for the signal yet.
        QTimer::singleShot(0, this, [this, refusal] { finish(FetchFailure::NotSent, refusal); });
        return true;
    }
    hop_->hasCredentials = !text::removeAllSpaces(request.userName).isEmpty() ||
                           !text::removeAllSpaces(request.password).isEmpty();
    // The page refers to itself, as it goes out.
    const QString wireUrl = QString::fromLatin1(urlBytes(request.url, false));
    hop_->headers = completeRequestHeaders(request.extraHeaders, wireUrl, hop_->post,
                                           hop_->post ? request.postData.size() : 0);
    sendHop();
    return true;
}

void HttpFetcher::sendHop() {
    const Endpoint endpoint = hop_->proxy ? *hop_->proxy : Endpoint{hop_->host, hop_->port};
    const QString key = (hop_->proxy ? QStringLiteral("proxy ") : QString()) + endpoint.host + u':' +
                        QString::number(endpoint.port);
    reader_ = std::make_unique<ResponseReader>(kLargestBody);
    if (socket_ && socketReusable_ && key == socketEndpoint_ &&
        socket_->state() == QAbstractSocket::ConnectedState) {
        socketReused_ = true;
        writeRequest();
        return;
    }
    dropConnection();
    socketReused_ = false;
    socketEndpoint_ = key;
    socket_ = new QTcpSocket(this);
    ++connectionsOpened_;
    QTcpSocket* socket = socket_;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket == socket_ && busy_) {
            writeRequest();
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == socket_) {
            onReadyRead();
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket == socket_) {
            onConnectionEnded();
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket == socket_) {
            onConnectionEnded();
        }
    });
    socket->connectToHost(endpoint.host, static_cast<quint16>(endpoint.port));
}

void HttpFetcher::writeRequest() {
    const Hop& hop = *hop_;
    const QByteArray verb = hop.post ? "POST" : "GET";
    const QByteArray target = hop.proxy ? "http://" + hop.hostHeader() + hop.target : hop.target;
    QByteArray bytes = verb + ' ' + target + " HTTP/1.1\r\nHost: " + hop.hostHeader() +
                       "\r\nUser-Agent: " + QByteArray(kUserAgent) + "\r\n";
    for (const auto& [name, value] : headerFields(hop.headers)) {
        bytes += name + ": " + value + "\r\n";
    }
    if (!hop.authorization.isEmpty()) {
        bytes += "Authorization: " + hop.authorization + "\r\n";
    }
    bytes += "\r\n";
    if (hop.post) {
        bytes += hop.request.postData;
    }
    socket_->write(bytes);
}

void HttpFetcher::onReadyRead() {
    const QByteArray bytes = socket_->readAll();
    if (!busy_ || !reader_) {
        // Bytes nobody asked for: the connection is not in step any more.
        socketReusable_ = false;
        return;
    }
    reader_->feed(bytes);
    onReplyRead();
}

void HttpFetcher::onConnectionEnded() {
    if (!busy_ || !reader_) {
        socketReusable_ = false;  // a kept connection that the server closed while idle
        return;
    }
    const QString error = socket_->errorString();
    const QAbstractSocket::SocketError code = socket_->error();
    if (socket_->bytesAvailable() > 0) {
        reader_->feed(socket_->readAll());
    }
    if (socketReused_ && !reader_->receivedAnything()) {
        // The server had closed the kept connection before our request reached it: ask once more on a
        // new one.
        socketReusable_ = false;
        sendHop();
        return;
    }
    if (reader_->isDone() || reader_->failed()) {
        onReplyRead();
        return;
    }
    if (!reader_->receivedAnything() && code != QAbstractSocket::RemoteHostClosedError) {
        finish(FetchFailure::Refused, QStringLiteral("无法连接 %1：%2").arg(socketEndpoint_, error));
        return;
    }
    reader_->endOfStream();
    onReplyRead();
}

void HttpFetcher::onReplyRead() {
    if (reader_->failed()) {
        socketReusable_ = false;
        finish(reader_->tooLarge() ? FetchFailure::TooLarge : FetchFailure::Unreadable, reader_->failure());
        return;
    }
    if (!reader_->isDone()) {
        return;
    }
    socketReusable_ = reader_->keepAlive() && !hop_->proxy && !hop_->authorizationSent;
    const QList<QNetworkCookie> cookies = cookiesOf(setCookieLines(reader_->rawHead()));
    if (!cookies.isEmpty()) {
        cookieJarMerger_.merge(cookieJarPath_, hop_->host, cookies);
    }
    const int status = reader_->status();
    if (isRedirect(status) && !headerValue(reader_->headers(), "Location").isEmpty()) {
        if (followRedirect()) {
            sendHop();
        }
        return;
    }
    if (status == 401 && hop_->hasCredentials && !hop_->authorizationSent &&
        headerValue(reader_->headers(), "WWW-Authenticate").trimmed().toLower().startsWith("basic")) {
        // Answered once; a second challenge means the credentials were refused.
        hop_->authorizationSent = true;
        const auto given = [](const QString& value) {
            return text::removeAllSpaces(value).isEmpty() ? QByteArray() : value.toUtf8();
        };
        hop_->authorization =
            "Basic " + (given(hop_->request.userName) + ':' + given(hop_->request.password)).toBase64();
        sendHop();
        return;
    }
    finish(FetchFailure::None, {}, reader_->body());
}

// Aims the request at the reply's Location; false (and finished) when it is not followed.
bool HttpFetcher::followRedirect() {
    const QString location = QString::fromUtf8(headerValue(reader_->headers(), "Location")).trimmed();
    if (++hop_->redirects > kMostRedirects) {
        finish(FetchFailure::Unreadable, QStringLiteral("重定向超过 %1 次").arg(kMostRedirects));
        return false;
    }
    const QString origin = QStringLiteral("http://") + hop_->host +
                           (hop_->port == 80 ? QString() : u':' + QString::number(hop_->port));
    QString next;
    if (location.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        next = QStringLiteral("http://") + location.mid(7);
    } else if (location.startsWith(QLatin1String("//"))) {
        next = QStringLiteral("http:") + location;
    } else if (location.startsWith(u'/')) {
        next = origin + location;
    } else if (location.contains(QLatin1String("://"))) {
        finish(FetchFailure::Unreadable, QStringLiteral("重定向到不支持的地址：%1").arg(location));
        return false;
    } else {
        const QByteArray path = hop_->target.left(hop_->target.indexOf('?') < 0 ? hop_->target.size()
                                                                                : hop_->target.indexOf('?'));
        next = origin + QString::fromLatin1(path.left(path.lastIndexOf('/') + 1)) + location;
    }
    // A 303, or a 301 or 302 after a POST, asks for the new address with GET and no body.
    const int status = reader_->status();
    if (status == 303 || (hop_->post && (status == 301 || status == 302))) {
        hop_->post = false;
        hop_->request.postData.clear();
        hop_->headers = completeRequestHeaders(
            hop_->request.extraHeaders, QString::fromLatin1(urlBytes(hop_->request.url, false)), false, 0);
    }
    if (!hop_->aimAt(next)) {
        finish(FetchFailure::Unreadable, QStringLiteral("重定向到无效的地址：%1").arg(location));
        return false;
    }
    // Credentials were given for the first server only.
    hop_->authorization.clear();
    return true;
}

void HttpFetcher::finish(FetchFailure failure, const QString& reason, const QByteArray& body) {
    if (!busy_) {
        return;
    }
    FetchResult result;
    result.failure = failure;
    result.reason = reason;
    if (failure == FetchFailure::None) {
        result.body = body;
        result.headers = reader_->rawHead();
    }
    timeLimit_.stop();
    busy_ = false;
    const bool credentialsSent = hop_ && hop_->authorizationSent;
    hop_.reset();
    reader_.reset();
    // No credential survives the request, and a connection in an unknown state is not used again.
    if (failure != FetchFailure::None || credentialsSent || !socketReusable_) {
        dropConnection();
    }
    emit finished(result);
}

void HttpFetcher::abort() {
    finish(FetchFailure::Aborted, QStringLiteral("已中止"));
}

void HttpFetcher::dropConnection() {
    socketReusable_ = false;
    if (!socket_) {
        return;
    }
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace qg::scanner
