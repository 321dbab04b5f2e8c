#pragma once

#include <QByteArray>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QObject;

// A whole-resource HTTP GET with a time limit, for the small files the programs read from web sites (lists,
// version files, pictures). The request runs asynchronously; the window stays responsive meanwhile.
namespace qg::platform {

struct FetchResult {
    bool ok = false;  // a 2xx answer arrived in time and within the size limit
    int status = 0;   // HTTP status, 0 when none arrived
    QByteArray body;  // the whole body when ok, else empty
};

using FetchCallback = std::function<void(const FetchResult&)>;

constexpr int kDefaultFetchTimeoutMs = 5000;
constexpr qint64 kDefaultFetchMaxBytes = 4 * 1024 * 1024;

// Starts a GET of url. done runs exactly once, later, on the caller's thread, unless context is destroyed
// first: with the body of a 2xx answer, or with ok false on a network error, another status, a body larger
// than maxBytes, or when timeoutMs pass first (the request is then aborted).
void fetchWhole(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs, QObject* context,
                FetchCallback done, qint64 maxBytes = kDefaultFetchMaxBytes);

}  // namespace qg::platform
