#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// How fast a running download receives, from what arrived in the last few seconds, so that a download
// that stops receiving shows it within seconds whatever came before. Times are milliseconds of a steady
// clock, given by the caller: on every progress report and on every tick of a timer, since a stalled
// download reports nothing.
namespace qg::downloads {

class DownloadSpeed {
public:
    // The speed is taken over this much of the recent past.
    static constexpr qint64 kWindowMs = 5000;
    // Nothing arrived for this long: the download has stopped receiving.
    static constexpr qint64 kStallMs = 3000;
    // Less than this since the start tells no speed yet.
    static constexpr qint64 kFirstFigureMs = 500;

    void start(qint64 nowMs);
    bool started() const { return started_; }
    // The bytes received by nowMs.
    void update(qint64 nowMs, qint64 received);

    // Bytes a second over the window; nullopt before there is a figure to tell.
    std::optional<qint64> bytesPerSecond(qint64 nowMs) const;
    // Something arrived, then nothing for kStallMs.
    bool stalled(qint64 nowMs) const;
    // What the list shows after the progress: "，1.5 MB/秒，剩余约 0:42"; "，0
    // KB/秒，已停止接收，剩余时间未知" for a stalled one; empty while there is nothing to tell. total: -1
    // when unknown.
    QString text(qint64 nowMs, qint64 total) const;

private:
    struct Sample {
        qint64 ms;
        qint64 received;
    };
    // The bytes received by the time ms, as the samples tell.
    qint64 receivedAt(qint64 ms) const;

    bool started_ = false;
    qint64 startMs_ = 0;
    qint64 received_ = 0;
    qint64 lastArrivalMs_ = 0;
    std::vector<Sample> samples_;  // each change of received, oldest first, one of them before the window
};

// "12 KB", "1.5 MB".
QString downloadBytesText(qint64 bytes);

}  // namespace qg::downloads
