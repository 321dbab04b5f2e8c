#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

#include "platform/cookie_jar_merger.h"

class QTcpSocket;

// The scanner's HTTP routine: one request at a time, asynchronous (the caller goes on and hears of the
// reply through a signal), written on the connection by hand so that the request target goes out exactly
// as given (Qt's URL class would turn "%41" into "A").
namespace qg::scanner {

class ResponseReader;

enum class FetchFailure {
    None,
    NotSent,     // refused before anything was sent: bad address, proxy or method
    Refused,     // no connection to the server
    TimedOut,    // no whole reply within the time limit
    TooLarge,    // the reply is larger than the routine takes
    Unreadable,  // not an HTTP reply, cut short, or redirected too often or to an address not followed
    Aborted,     // ended by abort()
};

struct FetchRequest {
    QString url;               // "http://" host [":" port] path and query
    QString method;            // "GET" (also when empty) or "POST", in any case
    QString proxy;             // "host:port" of an HTTP proxy; empty or blank for a direct connection
    QString userName;          // answered once when the server asks (ignored when blank)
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
    // Cookies that replies set go into the shared cookie jar (sharedCookieJarPath()), each under the host
    // of the reply that set it, redirects included.
    explicit HttpFetcher(QObject* parent = nullptr);
    ~HttpFetcher() override;

    void setCookieJarPath(const QString& path) { cookieJarPath_ = path; }
    // The time limit of a request whose time-limit argument is 0; 90 seconds unless set.
    void setDefaultTimeLimit(std::chrono::milliseconds limit) { defaultTimeLimit_ = limit; }

    // Starts a request; finished() follows exactly once, never before this returns. False, with nothing
    // sent and no signal, while another request is under way.
    bool fetch(const FetchRequest& request);
    bool isBusy() const { return busy_; }
    // Ends the request under way at once: finished() with FetchFailure::Aborted.
    void abort();

    // Connections opened so far: a direct request without credentials reuses the last one when the server
    // keeps it open.
    int connectionsOpened() const { return connectionsOpened_; }

signals:
    void finished(const qg::scanner::FetchResult& result);

private:
    struct Hop;

    void sendHop();
    void writeRequest();
    void onReadyRead();
    void onConnectionEnded();
    void onReplyRead();
    bool followRedirect();
    void finish(FetchFailure failure, const QString& reason, const QByteArray& body = {});
    void dropConnection();

    QString cookieJarPath_;
    platform::CookieJarMerger cookieJarMerger_;
    std::chrono::milliseconds defaultTimeLimit_{std::chrono::seconds(90)};
    QTimer timeLimit_;

    bool busy_ = false;
    std::unique_ptr<Hop> hop_;
    std::unique_ptr<ResponseReader> reader_;

    QTcpSocket* socket_ = nullptr;  // child of this
    QString socketEndpoint_;
    bool socketReusable_ = false;
    bool socketReused_ = false;
    int connectionsOpened_ = 0;
};

}  // namespace qg::scanner
