#include "scanner/host_pacer.h"

#include <QLocale>
#include <algorithm>

namespace qg::scanner {

namespace {

constexpr qint64 kFirstBackOffMs = 1000;
constexpr qint64 kLongestBackOffMs = 60'000;
// A server asking for more than this is taken at this: a scan never stands still for hours unseen.
constexpr qint64 kLongestRetryAfterMs = 10 * 60'000;

}  // namespace

int statusOf(const QByteArray& head) {
    // "HTTP/1.1 404 Not Found": read in place, every reply of a scan comes through here.
    if (!head.startsWith("HTTP/")) {
        return 0;
    }
    qsizetype at = head.indexOf(' ');
    const qsizetype lineEnd = head.indexOf('\n');
    if (at < 0 || (lineEnd >= 0 && lineEnd < at)) {
        return 0;
    }
    while (at < head.size() && head.at(at) == ' ') {
        ++at;
    }
    int status = 0;
    int digits = 0;
    for (; at < head.size() && digits < 4 && head.at(at) >= '0' && head.at(at) <= '9'; ++at, ++digits) {
        status = status * 10 + (head.at(at) - '0');
    }
    const bool ended = at == head.size() || head.at(at) == ' ' || head.at(at) == '\r' || head.at(at) == '\n';
    return digits == 3 && ended ? status : 0;
}

qint64 retryAfterMs(const QByteArray& head, const QDateTime& nowUtc) {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.first(colon).trimmed().compare("retry-after", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        bool isNumber = !value.isEmpty() && value.size() <= 9;
        for (const char c : value) {
            isNumber = isNumber && c >= '0' && c <= '9';
        }
        if (isNumber) {
            return std::min(value.toLongLong() * 1000, kLongestRetryAfterMs);
        }
        // An HTTP date, "Wed, 21 Oct 2015 07:28:00 GMT": always in GMT, English names.
        QString date = QString::fromLatin1(value).simplified();
        date = date.mid(date.indexOf(u',') + 1).trimmed();
        if (date.endsWith(QLatin1String(" GMT"))) {
            date.chop(4);
        }
        QDateTime when = QLocale::c().toDateTime(date, QStringLiteral("d MMM yyyy HH:mm:ss"));
        when.setTimeSpec(Qt::UTC);
        if (when.isValid()) {
            return std::clamp<qint64>(nowUtc.msecsTo(when), 0, kLongestRetryAfterMs);
        }
        return -1;
    }
    return -1;
}

qint64 HostPacer::waitMs(const QString& host, qint64 nowMs) const {
    const auto found = hosts_.constFind(host);
    return found == hosts_.constEnd() ? 0 : std::max<qint64>(found->nextMs - nowMs, 0);
}

void HostPacer::sent(const QString& host, qint64 nowMs) {
    HostState& state = hosts_[host];
    if (perSecond_ > 0) {
        // Evenly spaced: a burst at the start would already be over the limit.
        state.nextMs = std::max(state.nextMs, nowMs) + 1000 / perSecond_;
    }
}

qint64 HostPacer::backOff(const QString& host, qint64 retryAfter, qint64 nowMs) {
    HostState& state = hosts_[host];
    qint64 wait = retryAfter;
    if (wait < 0) {
        wait = std::min(kFirstBackOffMs << std::min(state.refusalsInARow, 6), kLongestBackOffMs);
    }
    ++state.refusalsInARow;
    state.nextMs = std::max(state.nextMs, nowMs + wait);
    return wait;
}

void HostPacer::answered(const QString& host) {
    const auto found = hosts_.find(host);
    if (found != hosts_.end()) {
        found->refusalsInARow = 0;
    }
}

}  // namespace qg::scanner
