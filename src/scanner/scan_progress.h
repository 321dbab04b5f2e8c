#pragma once

#include <QString>
#include <deque>
#include <utility>

#include "scanner/scan_runner.h"

// What the status line says about a scan: where it stands, how fast it goes and how long it still takes,
// and how it ended. Times are given by the caller (milliseconds of one clock), so this holds no clock.
namespace qg::scanner {

// "m:ss", or "h:mm:ss" from an hour on.
QString durationText(qint64 seconds);

class ScanProgress {
public:
    // A scan begins at line first of count lines. A scan that resumes where a pause left it goes on
    // counting its names and its time; any other start counts from nothing.
    void begin(int first, int count, qint64 nowMs);
    // A request for line has gone out.
    void asking(int line, qint64 nowMs);
    // Every line up to this one has its rows.
    void answeredUpTo(int line);
    // A host asked the scan to slow down: nothing goes to it for waitMs.
    void backingOff(qint64 waitMs, qint64 nowMs);
    // The scan has ended, paused or been interrupted; a pause resumes at resumeLine.
    void end(ScanEnd how, int resumeLine, qint64 nowMs);

    // Names asked per second over the last few seconds; 0 until it can be told.
    double namesPerSecond() const;
    // "第 k / N 行 · 每秒 r 个 · 剩余约 m:ss" (speed and time left once they can be told); when no line has
    // been asked for a few seconds, "第 k / N 行 · 等待回复 m:ss" instead, k the first line still without
    // its answer and the time since it was asked; while a host has asked to slow down, how long it is.
    QString text(qint64 nowMs) const;
    // "扫描完成 …", "已暂停 …", "已停止", or where an interrupted scan will resume.
    QString endText(ScanEnd how, int resumeLine, qint64 nowMs) const;

private:
    int line_ = 0;
    int count_ = 0;
    int asked_ = 0;
    qint64 startMs_ = 0;
    qint64 askedMs_ = 0;                          // when the request for line_ went out
    qint64 earlierMs_ = 0;                        // time spent before a pause, for a scan that resumed
    int resumeLine_ = 0;                          // where the last scan paused; 0 when it ended otherwise
    std::deque<std::pair<qint64, int>> samples_;  // (time, names asked by then) over the last seconds
    std::deque<std::pair<int, qint64>> awaited_;  // (line, when asked) of the lines without their answer
    qint64 backOffUntilMs_ = 0;
};

}  // namespace qg::scanner
