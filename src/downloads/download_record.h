#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The downloads list on disk: every download with its state, written whenever one starts or ends, so that
// the list survives a restart and a download that a crash cut off is known at the next start, partial file
// and all.
namespace qg::downloads {

struct RecordedDownload {
    enum class State { Running, Completed, Cancelled, Failed };

    QString url;
    QString path;         // the chosen file; where it ended up once completed
    QString partialPath;  // the file written while it runs
    State state = State::Running;
    QString reason;  // why it failed
    qint64 received = 0;
    qint64 total = -1;
};

QByteArray writeDownloadRecord(const QList<RecordedDownload>& downloads);
// What a record holds; entries that cannot be read (no path, an unknown state) are left out, a file that is
// no record at all gives none.
QList<RecordedDownload> readDownloadRecord(const QByteArray& bytes);

}  // namespace qg::downloads
