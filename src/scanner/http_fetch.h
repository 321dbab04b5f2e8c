#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>

#include "platform/cookie_jar_merger.h"

class QEventLoop;
class QNetworkReply;

// The scanner's HTTP routine: one request at a time over Qt Network, waited for in a local event loop so
// that the window stays responsive, with a time limit counted from the start of the request.
namespace qg::scanner {

class HttpFetcher : public QObject {
    Q_OBJECT
public:
    // Cookies that replies set go into the shared cookie jar (sharedCookieJarPath()): at once when it is
    // free, otherwise soon after, without holding up the window meanwhile.
    explicit HttpFetcher(QObject* parent = nullptr);

    void setCookieJarPath(const QString& path) { cookieJarPath_ = path; }
    // The time limit of a request whose time-limit argument is 0 or omitted; 90 seconds unless set.
    void setDefaultTimeLimit(std::chrono::milliseconds limit) { defaultTimeLimit_ = limit; }

    // Fetches url and returns the response body; empty when the request failed, the method is neither GET
    // nor POST (nothing is sent then), the time limit passed, or another request is under way.
    //   method: "GET" (also when empty) or "POST", in any case
    //   proxy: "host:port" of an HTTP proxy; empty or blank for a direct connection
    //   userName, password: answered when the server asks for them (ignored when blank)
    //   extraHeaders: header lines, each ending in "\r\n"
    //   postData: the body of a POST
    //   timeLimitSeconds: whole seconds from the start of the request; 0 for the default
    //   responseHeaders: receives the status line and header lines of the reply, each ending in "\r\n"
    QByteArray HttpFetch(const QString& url, const QString& method = {}, const QString& proxy = {},
                         const QString& userName = {}, const QString& password = {},
                         const QString& extraHeaders = {}, const QByteArray& postData = {},
                         int timeLimitSeconds = 0, QByteArray* responseHeaders = nullptr);

    bool isBusy() const { return loop_ != nullptr; }
    // True when the last HttpFetch ended neither with a reply nor by its time limit, but by abort() or
    // because the application is quitting.
    bool lastWasInterrupted() const { return interrupted_; }
    // Ends a waiting HttpFetch at once with an empty body (the request is aborted).
    void abort();

private:
    QString cookieJarPath_;
    platform::CookieJarMerger cookieJarMerger_;
    std::chrono::milliseconds defaultTimeLimit_{std::chrono::seconds(90)};
    QEventLoop* loop_ = nullptr;
    bool interrupted_ = false;
};

}  // namespace qg::scanner
