#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

// How often each host may be asked: at most a number of requests a second, and not at all while it has
// asked us to wait (HTTP 429, Retry-After). Times are milliseconds of one clock given by the caller, so
// that this holds no clock.
namespace qg::scanner {

// The wait a reply asks for, in milliseconds: Retry-After as seconds or as an HTTP date (measured from
// now); -1 when the head has no usable Retry-After.
qint64 retryAfterMs(const QByteArray& head, const QDateTime& nowUtc);

// The status code of a reply head ("HTTP/1.1 404 Not Found" gives 404); 0 when there is none.
int statusOf(const QByteArray& head);

class HostPacer {
public:
    // perSecond 0: no limit.
    explicit HostPacer(int perSecond = 0) : perSecond_(perSecond) {}

    // How long until host may be asked again (0: now).
    qint64 waitMs(const QString& host, qint64 nowMs) const;
    // A request to host goes out now.
    void sent(const QString& host, qint64 nowMs);
    // Host answered 429: nobody asks it for the wait it gave (retryAfter, -1 when it gave none: a wait
    // that doubles with every 429 in a row, from one second up to a minute). Returns the wait used.
    qint64 backOff(const QString& host, qint64 retryAfter, qint64 nowMs);
    // Host answered something else: the next 429 starts from the shortest wait again.
    void answered(const QString& host);

private:
    struct HostState {
        qint64 nextMs = 0;  // not before this
        int refusalsInARow = 0;
    };

    int perSecond_;
    QHash<QString, HostState> hosts_;
};

}  // namespace qg::scanner
