#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "platform/cookie_jar_merger.h"

// The scanner's HTTP routine: one request at a time, asynchronous (the caller goes on and hears of the
// reply through a signal), on libcurl driven from the event loop. The request target goes out exactly as
// given (Qt's URL class would turn "%41" into "A"); connections are kept between requests; the shared
// cookie jar's cookies go out with every request and hop, and those set come back into it.
namespace qg::scanner {

class CurlHeaderList;
class CurlMultiDriver;

enum class FetchFailure {
    None,
    NotSent,     // refused before anything was sent: bad address, proxy or method
    Refused,     // no connection to the server, or its certificate failed the checks
    TimedOut,    // no whole reply within the time limit
    TooLarge,    // the reply is larger than the routine takes
    Unreadable,  // not an HTTP reply, cut short, or redirected too often or to an address not followed
    Aborted,     // ended by abort()
};

struct FetchRequest {
    QString url;               // "http://" or "https://" host [":" port] path and query
    QString method;            // "GET" (also when empty) or "POST", in any case
    QString proxy;             // "host:port" of an HTTP proxy; empty or blank for a direct connection
    QString userName;          // answered (Basic or Digest) when the server asks (ignored when blank)
    QString password;          //
    QString extraHeaders;      // header lines, each ending in "\r\n"
    QByteArray postData;       // the body of a POST
    int timeLimitSeconds = 0;  // from the start of the request; 0 for the default
};

struct FetchResult {
    QByteArray body;
    QByteArray headers;  // status line and header lines of the last reply, each ending in "\r\n", then "\r\n"
    FetchFailure failure = FetchFailure::None;
    QString reason;  // why it failed, in words for the user
    bool ok() const { return failure == FetchFailure::None; }
};

class HttpFetcher : public QObject {
    Q_OBJECT
public:
    // The shared cookie jar (sharedCookieJarPath()) is read before every request: its cookies for each
    // hop's host go out with it. Cookies that replies set go into the jar, each under the host of the reply
    // that set it, redirects included.
    explicit HttpFetcher(QObject* parent = nullptr);
    ~HttpFetcher() override;

    void setCookieJarPath(const QString& path) { cookieJarPath_ = path; }
    // The time limit of a request whose time-limit argument is 0; 90 seconds unless set.
    void setDefaultTimeLimit(std::chrono::milliseconds limit) { defaultTimeLimit_ = limit; }
    // The most bytes of one reply, head, body and trailer each; 16 MiB unless set.
    void setLargestReply(qint64 bytes) { largestReply_ = bytes; }
    // A certificate authority trusted besides the system's (a PEM file; empty for none).
    void setExtraCaFile(const QString& path) { extraCaFile_ = path.toLocal8Bit(); }
    // The jar, time limit, size limit and certificate authority of another fetcher: one of several that
    // ask side by side.
    void copySettingsFrom(const HttpFetcher& other);

    // Starts a request; finished() follows exactly once, never before this returns. False, with nothing
    // sent and no signal, while another request is under way.
    bool fetch(const FetchRequest& request);
    bool isBusy() const { return busy_; }
    // Ends the request under way at once: finished() with FetchFailure::Aborted.
    void abort();

    // Connections opened so far: a request without credentials reuses a kept one when the server keeps it
    // open and its reply was framed without doubt.
    int connectionsOpened() const { return connectionsOpened_; }

signals:
    void finished(const qg::scanner::FetchResult& result);

private:
    struct Transfer;
    struct JarState;
    // The parts of the last address's "scheme://authority" that a request needs.
    struct Origin {
        QByteArray origin;
        QString scheme;  // empty when curl is not to be asked
        QString host;
        QString port;
    };

    void setUpHandle();
    void loadCookieJar();
    const Origin& originParts(const QByteArray& url);
    void onDone(void* easy, int code);
    void finish(FetchFailure failure, const QString& reason);

    QString cookieJarPath_;
    platform::CookieJarMerger cookieJarMerger_;
    std::chrono::milliseconds defaultTimeLimit_{std::chrono::seconds(90)};
    qint64 largestReply_ = 16 * 1024 * 1024;
    QByteArray extraCaFile_;

    CurlMultiDriver* driver_;  // child of this
    void* easy_;               // libcurl's easy handle
    std::unique_ptr<Transfer> transfer_;
    std::unique_ptr<CurlHeaderList> headerList_;
    std::unique_ptr<JarState> jarState_;
    std::unique_ptr<Origin> origin_;
    QByteArray acceptEncoding_;
    QByteArray handleCaFile_;  // the certificate authority the handle was set up with
    bool needsReset_ = false;  // the last request set options that the next must not inherit
    bool jarLoaded_ = false;   // curl's cookie engine holds the jar as it was at jarState_
    bool busy_ = false;
    bool underWay_ = false;  // the handle is in the driver
    int connectionsOpened_ = 0;
};

}  // namespace qg::scanner
