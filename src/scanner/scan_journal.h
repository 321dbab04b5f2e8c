#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/atomic_file.h"
#include "scanner/scan_runner.h"

// The record of a running scan that survives a crash: the name list and what is asked, the rows found so
// far and the last line up to which every line has its rows. Three files in one folder: the list (written
// when the scan starts), the rows (appended and synced), and the state (replaced atomically after the rows
// it counts are on disk). A crash at any moment leaves a state that names only rows that were written
// whole; rows written after it are dropped when the record is read.
namespace qg::scanner {

struct SavedScan {
    QString namesText;
    QStringList tlds;
    QueryMethod method = QueryMethod::Page;
    int answeredUpTo = 0;  // every line up to this one has its rows
    int lineCount = 0;     // names in the list, without an empty last line
    QList<ScanRow> rows;
};

class ScanJournal {
public:
    explicit ScanJournal(QString folder);

    // Begins the record of a scan of this list: its rows so far are none.
    platform::FileWriteResult begin(const QString& namesText, const QStringList& tlds, QueryMethod method,
                                    int lineCount);
    // Goes on with the record read by read() (the rows it holds stay).
    platform::FileWriteResult resume(const SavedScan& saved);
    // A paused scan goes on with this list and these top-level domains, which the user may have changed
    // meanwhile: the record names what is scanned from now on, and keeps the rows and progress so far.
    // Nothing is written when nothing changed.
    platform::FileWriteResult follow(const QString& namesText, const QStringList& tlds, QueryMethod method,
                                     int lineCount);
    bool isActive() const { return active_; }

    // Rows and progress of the running scan, kept in memory until commit().
    void addRows(const QList<ScanRow>& rows);
    void answeredUpTo(int line);
    bool hasUncommitted() const { return dirty_; }
    // Writes what came since the last commit: the rows first (synced), then the state.
    platform::FileWriteResult commit();
    // Removes the record: the scan ended, was stopped, or the user does not want to go on.
    void discard();

    // The record a scan left behind, if any and readable.
    static std::optional<SavedScan> read(const QString& folder);

private:
    QString folder_;
    bool active_ = false;
    bool dirty_ = false;
    QByteArray pendingRows_;
    qint64 rowBytes_ = 0;  // bytes of the rows file the state counts
    int answered_ = 0;
    int lineCount_ = 0;
    QueryMethod method_ = QueryMethod::Page;
    QStringList tlds_;
    QString namesText_;
};

}  // namespace qg::scanner
