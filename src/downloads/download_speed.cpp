/*
 * Estimates a download's speed from samples of time and bytes received, taken only when the byte
 * count changes. Each sample list is trimmed to the window plus the last sample before it. start
 * must come first, since update is ignored until then; bytesPerSecond and stalled read the
 * samples, and text formats both for the list.
 */
#include "downloads/download_speed.h"

#include <algorithm>

namespace qg::downloads {

namespace {

// For example, 3725 s gives "1:02:05" and 65 s gives "1:05".
QString timeText(qint64 seconds) {
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Below 1 MiB the count is whole KB rounded down, so 1536 gives "1 KB"; 1572864 gives "1.5 MB".
QString downloadBytesText(qint64 bytes) {
    if (bytes >= 1024 * 1024) {
        return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024 * 1024), 0, 'f', 1);
    }
    return QStringLiteral("%1 KB").arg(bytes / 1024);
}

void DownloadSpeed::start(qint64 nowMs) {
    started_ = true;
    startMs_ = nowMs;
    received_ = 0;
    lastArrivalMs_ = nowMs;
    // The zero sample at the start makes receivedAt give 0 for times before anything arrived.
    samples_ = {{nowMs, 0}};
}

void DownloadSpeed::update(qint64 nowMs, qint64 received) {
    if (!started_) {
        return;
    }
    if (received != received_) {
        received_ = received;
        lastArrivalMs_ = nowMs;
        samples_.push_back({nowMs, received});
    }
    // Of the samples before the window only the last is needed: it tells what had arrived when it began.
    const qint64 windowStart = nowMs - kWindowMs;
    const auto firstInside = std::find_if(samples_.begin(), samples_.end(),
                                          [windowStart](const Sample& s) { return s.ms > windowStart; });
    // Example: at now 10000 the window starts at 5000. With samples at 1000, 3000 and 6000, the
    // first one inside is index 2, so only 1000 is erased, and 3000 still tells what had arrived
    // at 5000.
    if (firstInside - samples_.begin() > 1) {
        samples_.erase(samples_.begin(), firstInside - 1);
    }
}

// Returns the received count of the last sample at or before ms, or 0 if there is none.
qint64 DownloadSpeed::receivedAt(qint64 ms) const {
    qint64 received = 0;
    for (const Sample& sample : samples_) {
        if (sample.ms > ms) {
            break;
        }
        received = sample.received;
    }
    return received;
}

std::optional<qint64> DownloadSpeed::bytesPerSecond(qint64 nowMs) const {
    if (!started_ || nowMs - startMs_ < kFirstFigureMs || received_ <= 0) {
        return std::nullopt;
    }
    // The divisor is at least kFirstFigureMs here, so it is never zero. Example: started at 0, now
    // 2000, 1000000 bytes received gives 500000 bytes a second.
    const qint64 from = std::max(startMs_, nowMs - kWindowMs);
    return (received_ - receivedAt(from)) * 1000 / (nowMs - from);
}

bool DownloadSpeed::stalled(qint64 nowMs) const {
    return started_ && received_ > 0 && nowMs - lastArrivalMs_ >= kStallMs;
}

QString DownloadSpeed::text(qint64 nowMs, qint64 total) const {
    const std::optional<qint64> perSecond = bytesPerSecond(nowMs);
    if (!perSecond) {
        return {};
    }
    // An unknown total of -1 is never above received_, so no remaining time is shown.
    const bool more = total > received_;
    if (stalled(nowMs)) {
        return QStringLiteral("，0 KB/秒，已停止接收") +
               (more ? QStringLiteral("，剩余时间未知") : QString());
    }
    QString text = QStringLiteral("，%1/秒").arg(downloadBytesText(*perSecond));
    if (more && *perSecond > 0) {
        // Rounds up: 1000 bytes left at 300 a second gives 4 s.
        text += QStringLiteral("，剩余约 ") + timeText((total - received_ + *perSecond - 1) / *perSecond);
    }
    return text;
}

}  // namespace qg::downloads
