#include "scanner/http_fetch.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "common/gbk_text.h"
#include "platform/app_paths.h"
#include "scanner/request_headers.h"
#include "scanner/set_cookie_lines.h"
#include "scanner/url_parts.h"

namespace qg::scanner {

namespace {

// A registrar's page is a few kilobytes; a reply that goes on past this is dropped rather than held in
// memory until the program runs out of it.
constexpr qint64 kLargestBody = 16 * 1024 * 1024;

// The proxy of the proxy argument: direct when it is blank, nothing when it names no usable host and port.
std::optional<QNetworkProxy> proxyFor(const QString& proxyText) {
    QString proxy = text::removeAllSpaces(proxyText);
    if (proxy.isEmpty()) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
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
        return std::nullopt;
    }
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port));
}

// The address actually asked for: host, port, path and query split as the routine splits them, so that
// nothing in the URL can move the request to another host (no user info, no second scheme).
QUrl targetOf(const QString& url) {
    const QString host = UrlHost(url, false);
    const int port = UrlPort(url);
    if (host.isEmpty() || port < 0) {
        return {};
    }
    QUrl target;
    target.setScheme(QStringLiteral("http"));
    target.setHost(host);
    target.setPort(port);
    const QString path = UrlPath(url);
    const qsizetype query = path.indexOf(u'?');
    target.setPath(query < 0 ? path : path.left(query), QUrl::TolerantMode);
    if (query >= 0) {
        target.setQuery(path.mid(query + 1), QUrl::TolerantMode);
    }
    return target.isValid() ? target : QUrl();
}

// The status line and the header lines of a reply, each ending in "\r\n", then an empty line.
QByteArray headerTextOf(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return {};
    }
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status.toInt()) + ' ' +
                      reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n";
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie headers with line feeds: give each its own line again.
        const QList<QByteArray> values = name.compare("set-cookie", Qt::CaseInsensitive) == 0
                                             ? value.split('\n')
                                             : QList<QByteArray>{value};
        for (const QByteArray& one : values) {
            text += name + ": " + one + "\r\n";
        }
    }
    return text + "\r\n";
}

}  // namespace

HttpFetcher::HttpFetcher(QObject* parent)
    : QObject(parent), cookieJarPath_(platform::sharedCookieJarPath()) {}

void HttpFetcher::abort() {
    if (loop_) {
        interrupted_ = true;
        loop_->quit();
    }
}

QByteArray HttpFetcher::HttpFetch(const QString& url, const QString& method, const QString& proxy,
                                  const QString& userName, const QString& password,
                                  const QString& extraHeaders, const QByteArray& postData,
                                  int timeLimitSeconds, QByteArray* responseHeaders) {
    if (responseHeaders) {
        responseHeaders->clear();
    }
    if (loop_) {
        return {};  // one request at a time
    }
    interrupted_ = false;
    const QString verb = method.toUpper();
    const bool post = verb == QLatin1String("POST");
    if (!verb.isEmpty() && verb != QLatin1String("GET") && !post) {
        return {};
    }
    const QUrl target = targetOf(url);
    const std::optional<QNetworkProxy> networkProxy = proxyFor(proxy);
    if (target.isEmpty() || !networkProxy) {
        return {};
    }

    // A manager of its own per request: no connection, credential or cookie survives to the next one.
    QNetworkAccessManager manager;
    manager.setProxy(*networkProxy);
    const bool hasCredentials =
        !text::removeAllSpaces(userName).isEmpty() || !text::removeAllSpaces(password).isEmpty();
    connect(
        &manager, &QNetworkAccessManager::authenticationRequired, this,
        [&, answered = false](QNetworkReply*, QAuthenticator* authenticator) mutable {
            // Answered once; a second challenge means the credentials were refused.
            if (hasCredentials && !answered) {
                answered = true;
                authenticator->setUser(text::removeAllSpaces(userName).isEmpty() ? QString() : userName);
                authenticator->setPassword(text::removeAllSpaces(password).isEmpty() ? QString() : password);
            }
        });

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    const QString headers = completeRequestHeaders(extraHeaders, url, post, post ? postData.size() : 0);
    for (const auto& [name, value] : headerFields(headers)) {
        request.setRawHeader(name, value);
    }

    // An empty POST goes out as the verb alone: Qt's post() would add "Content-Length: 0".
    QNetworkReply* reply = !post                ? manager.get(request)
                           : postData.isEmpty() ? manager.sendCustomRequest(request, "POST")
                                                : manager.post(request, postData);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > kLargestBody || total > kLargestBody) {
            tooLarge = true;
            loop.quit();
        }
    });
    // The limit counts from the start of the request, however busy the window is meanwhile.
    timer.start(timeLimitSeconds > 0 ? std::chrono::milliseconds(std::chrono::seconds(timeLimitSeconds))
                                     : defaultTimeLimit_);
    loop_ = &loop;
    if (!reply->isFinished()) {
        loop.exec();
    }
    loop_ = nullptr;

    if (!reply->isFinished() || timedOut || tooLarge) {
        if (!timedOut && !tooLarge) {
            interrupted_ = true;
        }
        reply->abort();
        return {};
    }
    const QByteArray body = reply->readAll();
    const QByteArray headerText = headerTextOf(*reply);
    if (responseHeaders) {
        *responseHeaders = headerText;
    }
    const QList<QNetworkCookie> cookies = cookiesOf(setCookieLines(headerText));
    if (!cookies.isEmpty()) {
        // After a redirect the cookies come from the host the request ended at, not the one it began at.
        cookieJarMerger_.merge(cookieJarPath_, reply->url().host(), cookies);
    }
    return body;
}

}  // namespace qg::scanner
