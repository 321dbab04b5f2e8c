/*
 * Issues one GET through the caller's network manager and hands the outcome to a callback. Several
 * connections on the reply work together. A single-shot timer and a progress watch can both abort
 * it. A handler bound to context builds the FetchResult when it finishes, and a separate
 * connection deletes the reply.
 */
#include "platform/http_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace qg::platform {

void fetchWhole(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs, QObject* context,
                FetchCallback done, qint64 maxBytes) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = manager.get(request);

    // Whatever happens to the caller, the reply is released once it has finished or been aborted.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);

    // Shared between the progress watch and the finished handler, so that the handler knows an
    // abort came from the size limit.
    auto tooLarge = std::make_shared<bool>(false);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // A negative timeout counts as 0, which aborts at the next pass of the event loop.
    deadline->start(qMax(0, timeoutMs));
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, maxBytes](qint64 received, qint64 total) {
                         // total is -1 when the server sends no length, so in that case only the
                         // received bytes can trip the limit.
                         if (received > maxBytes || total > maxBytes) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });

    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, tooLarge, maxBytes, done = std::move(done)] {
                         FetchResult result;
                         // 0 when no HTTP status arrived, for example after an abort or a
                         // connection failure.
                         result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (reply->error() == QNetworkReply::NoError && !*tooLarge && result.status >= 200 &&
                             result.status < 300) {
                             QByteArray body = reply->readAll();
                             if (body.size() <= maxBytes) {
                                 result.ok = true;
                                 result.body = std::move(body);
                             }
                         }
                         done(result);
                     });
}

}  // namespace qg::platform
