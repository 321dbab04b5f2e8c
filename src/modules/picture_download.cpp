/*
 * Gets a picture's bytes, either by decoding a data: address or by fetching over HTTP(S) with the
 * page's cookies. The result is capped at kPictureMaxBytes, and the bytes themselves give it a
 * MIME type and a file name. fetchAndWait holds the caller in a local event loop until
 * fetchWhole's single callback arrives.
 */
#include "modules/picture_download.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QPointer>
#include <memory>

#include "platform/http_get.h"

namespace qg::modules {

namespace {

// The bytes of a data: address ("data:[type][;base64],payload"); nothing when it is malformed.
std::optional<QByteArray> dataUrlBytes(const QUrl& url) {
    // Encoded form keeps the payload percent-encoded; it is decoded below.
    const QByteArray whole = url.toEncoded();
    const qsizetype comma = whole.indexOf(',');
    if (comma < 0) {
        return std::nullopt;
    }
    // For example, "data:text/plain,hi%20there" gives the meta part "text/plain" and the payload
    // "hi there".
    const QByteArray meta = whole.mid(5, comma - 5);  // after "data:"
    const QByteArray payload = QByteArray::fromPercentEncoding(whole.mid(comma + 1));
    // ";base64" counts only as the last part of the meta part. Invalid base64 gives nothing.
    if (meta.endsWith(";base64")) {
        QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(payload);
        if (!decoded) {
            return std::nullopt;
        }
        return std::move(decoded.decoded);
    }
    return payload;
}

platform::FetchResult fetchAndWait(const QUrl& url, const QList<QNetworkCookie>& cookies) {
    QNetworkAccessManager manager;
    // The jar is parented to manager, so it is freed along with manager.
    auto* jar = new QNetworkCookieJar(&manager);
    jar->setCookiesFromUrl(cookies, url);
    manager.setCookieJar(jar);
    QEventLoop loop;
    // The callback works on its own copies of result and waiting. The shared pointer lets this
    // function see what the callback stored, and the QPointer keeps it from quitting a loop that
    // no longer exists.
    auto result = std::make_shared<std::optional<platform::FetchResult>>();
    QPointer<QEventLoop> waiting(&loop);
    platform::fetchWhole(
        manager, url, kPictureFetchLimitMs, &loop,
        [result, waiting](const platform::FetchResult& fetched) {
            *result = fetched;
            if (waiting) {
                waiting->quit();
            }
        },
        kPictureMaxBytes);
    // fetchWhole may already have answered before this point. A quit that comes before exec has no
    // effect, so exec would then never return.
    if (!result->has_value()) {
        loop.exec();  // fetchWhole answers once: in time, aborted at its limit, or refused as too large
    }
    return result->value_or(platform::FetchResult{});
}

}  // namespace

PictureDownload downloadPicture(const QUrl& url, const QList<QNetworkCookie>& cookies, int number) {
    PictureDownload download;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data")) {
        std::optional<QByteArray> bytes = dataUrlBytes(url);
        if (!bytes) {
            download.problem = QStringLiteral("图片地址无法解读");
            return download;
        }
        download.bytes = std::move(*bytes);
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const platform::FetchResult fetched = fetchAndWait(url, cookies);
        if (!fetched.ok) {
            // A 2xx status with ok false is taken to mean the size limit or the time limit cut the
            // fetch short.
            download.problem = fetched.status >= 200 && fetched.status < 300
                                   ? QStringLiteral("图片大于%1 MB或下载超时").arg(kPictureMaxBytes >> 20)
                                   : QStringLiteral("图片下载失败");
            return download;
        }
        download.bytes = fetched.body;
    } else {
        download.problem = QStringLiteral("图片地址不是网址");
        return download;
    }
    // Until here a data: address has no size limit. This check covers both sources.
    if (download.bytes.size() > kPictureMaxBytes) {
        download.bytes.clear();
        download.problem = QStringLiteral("图片大于%1 MB").arg(kPictureMaxBytes >> 20);
        return download;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForData(download.bytes);
    download.mimeType = type.name();
    // A data: address has no file name. Otherwise the name is the last segment of the path. For
    // example, ".../img/a.png" gives "a.png", while a path ending in "/" gives nothing, and
    // picture 3 of type PNG then becomes "picture3.png".
    download.fileName = scheme == QLatin1String("data") ? QString() : QFileInfo(url.path()).fileName();
    if (download.fileName.isEmpty()) {
        download.fileName = QStringLiteral("picture%1").arg(number);
        if (!type.preferredSuffix().isEmpty()) {
            download.fileName += u'.' + type.preferredSuffix();
        }
    }
    download.ok = true;
    return download;
}

}  // namespace qg::modules
