/*
 * Turns the times and lines the scan reports into status text. begin and end bracket each run.
 * asking records every request in two queues: samples_ for the speed over the last seconds, and
 * awaited_ for lines still without an answer, which answeredUpTo empties from the front. text
 * picks, in this order, the back-off notice, the long-wait notice, or the plain position with
 * speed and time left.
 */
#include "scanner/scan_progress.h"

#include <algorithm>
#include <cmath>

namespace qg::scanner {

namespace {

// The speed is that of the last few seconds, so that it follows a registrar that slows down.
constexpr qint64 kSpeedWindowMs = 5000;
// A reply awaited longer than this is shown as a wait: the speed of the names before says nothing then.
constexpr qint64 kLongWaitMs = 3000;

}  // namespace

// Negative seconds show as 0:00. Example: 75 gives "1:15" and 3725 gives "1:02:05", with the
// minutes padded to two digits only when hours are shown.
QString durationText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

void ScanProgress::begin(int first, int count, qint64 nowMs) {
    // Only a start at the exact line where the last pause or interruption left off counts as
    // resumed. resumeLine_ is cleared either way, so only this begin can use it.
    const bool resumed = resumeLine_ > 1 && first == resumeLine_;
    line_ = first;
    count_ = count;
    if (!resumed) {
        asked_ = 0;
        earlierMs_ = 0;
    }
    resumeLine_ = 0;
    startMs_ = nowMs;
    askedMs_ = nowMs;
    samples_.clear();
    awaited_.clear();
    backOffUntilMs_ = 0;
}

void ScanProgress::end(ScanEnd how, int resumeLine, qint64 nowMs) {
    // Every end adds the run's time to earlierMs_, and begin clears it unless the scan resumed.
    earlierMs_ += nowMs - startMs_;
    startMs_ = nowMs;
    resumeLine_ = how == ScanEnd::Paused || how == ScanEnd::Interrupted ? resumeLine : 0;
}

void ScanProgress::asking(int line, qint64 nowMs) {
    line_ = line;
    askedMs_ = nowMs;
    ++asked_;
    awaited_.emplace_back(line, nowMs);
    samples_.emplace_back(nowMs, asked_);
    // The front is dropped only while the second sample is at least kSpeedWindowMs old. At least
    // two samples stay, and the span can reach a little past the window. Example: samples at 0,
    // 2000 and 7000 ms leave 2000 and 7000.
    while (samples_.size() > 2 && nowMs - samples_[1].first >= kSpeedWindowMs) {
        samples_.pop_front();
    }
}

void ScanProgress::answeredUpTo(int line) {
    while (!awaited_.empty() && awaited_.front().first <= line) {
        awaited_.pop_front();
    }
}

void ScanProgress::backingOff(qint64 waitMs, qint64 nowMs) {
    // A later back-off never shortens one already running.
    backOffUntilMs_ = std::max(backOffUntilMs_, nowMs + waitMs);
}

double ScanProgress::namesPerSecond() const {
    if (samples_.size() < 2) {
        return 0;
    }
    const auto& [firstMs, firstAsked] = samples_.front();
    const auto& [lastMs, lastAsked] = samples_.back();
    if (lastMs <= firstMs) {
        return 0;
    }
    // Example: 10 more names asked over 4000 ms give 2.5 names per second.
    return (lastAsked - firstAsked) * 1000.0 / static_cast<double>(lastMs - firstMs);
}

QString ScanProgress::text(qint64 nowMs) const {
    if (nowMs < backOffUntilMs_) {
        // The wait is rounded up to whole seconds, so 1500 ms left shows as 0:02.
        return QStringLiteral("第 %1 / %2 行 · 服务器要求放慢（HTTP 429），%3 后继续")
            .arg(awaited_.empty() ? line_ : awaited_.front().first)
            .arg(count_)
            .arg(durationText((backOffUntilMs_ - nowMs + 999) / 1000));
    }
    // This notice needs at least one name asked and no new request for kLongWaitMs. It names the
    // oldest unanswered line, or the last asked line when none is awaited.
    if (asked_ > 0 && nowMs - askedMs_ >= kLongWaitMs) {
        const auto [line, since] = awaited_.empty() ? std::pair{line_, askedMs_} : awaited_.front();
        return QStringLiteral("第 %1 / %2 行 · 等待回复 %3")
            .arg(line)
            .arg(count_)
            .arg(durationText((nowMs - since) / 1000));
    }
    QString text = QStringLiteral("第 %1 / %2 行").arg(line_).arg(count_);
    const double speed = namesPerSecond();
    if (speed > 0) {
        // The speed shows one decimal below 10 names per second and none from 10 on.
        text += QStringLiteral(" · 每秒 %1 个").arg(speed, 0, 'f', speed < 10 ? 1 : 0);
        const auto secondsLeft = static_cast<qint64>(std::ceil((count_ - line_ + 1) / speed));
        text += QStringLiteral(" · 剩余约 %1").arg(durationText(secondsLeft));
    }
    return text;
}

QString ScanProgress::endText(ScanEnd how, int resumeLine, qint64 nowMs) const {
    switch (how) {
        case ScanEnd::Completed:
            // The total includes earlierMs_ from before a pause and is rounded to the nearest
            // second.
            return QStringLiteral("扫描完成：查询了 %1 个域名，用时 %2")
                .arg(asked_)
                .arg(durationText((earlierMs_ + nowMs - startMs_ + 500) / 1000));
        case ScanEnd::Paused:
            return QStringLiteral("已暂停：再按“开始”从第 %1 行继续").arg(resumeLine);
        case ScanEnd::Stopped:
            return QStringLiteral("已停止：再按“开始”从第 1 行开始");
        case ScanEnd::Interrupted:
            return QStringLiteral("扫描中断：再按“开始”从第 %1 行继续").arg(resumeLine);
    }
    return {};
}

}  // namespace qg::scanner
