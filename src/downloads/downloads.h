#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "downloads/download_record.h"
#include "downloads/download_speed.h"
#include "platform/dialogs.h"
#include "shell/file_opener.h"

class QTimer;
class QToolButton;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace qg::downloads {

class DownloadList;

// Files that pages hand over for saving: a save dialog (the last folder remembered, the user's Downloads
// folder at first), the file written under a name of its own while it runs and moved to the chosen name when
// complete, progress on a button of the status bar that opens the downloads list. The list is kept in a
// record file: it survives a restart, and downloads that a crash cut off are offered again at the next start.
class Downloads : public QObject {
    Q_OBJECT
public:
    using State = RecordedDownload::State;
    struct Entry {
        QPointer<QWebEngineDownloadRequest> request;
        QString url;
        QString path;  // the chosen file; where it ended up once completed
        QString partialPath;
        bool replace = false;  // the user agreed in the dialog to replace a file of that name
        State state = State::Running;
        qint64 received = 0;
        qint64 total = -1;    // unknown
        QString reason;       // why it failed
        DownloadSpeed speed;  // not started for downloads of earlier runs
    };

    // The progress button is made in statusBar at buttonRect.
    // recordPath is the record file; the downloads of earlier runs are read from it here.
    Downloads(QWebEngineProfile* profile, platform::Dialogs& dialogs, QWidget* window, QWidget* statusBar,
              const QRect& buttonRect, const QString& recordPath);
    ~Downloads() override;

    // The downloads of another profile's pages (an identity tab's) come here too.
    void watchProfile(QWebEngineProfile* profile);

    const QList<Entry>& entries() const { return entries_; }
    // Downloads that an earlier run left unfinished (it ended without closing), their partial files still
    // there: asks whether to download them again, into the same files, or to remove the partial files.
    void offerLeftBehind();
    void cancel(int index);
    // Opens the finished file, or its folder, with the desktop's program.
    void open(int index) const;
    void openFolder(int index) const;
    // What opens them instead of the desktop's program (not owned; nullptr: the desktop's again).
    void setFileOpener(shell::FileOpener* opener);
    // The downloads list, built on first use.
    void showList();
    DownloadList* list() const { return list_; }
    QToolButton* progressButton() const;
    QString folder() const { return folder_; }

signals:
    // Entry index changed (added, progressed or finished).
    void entryChanged(int index);

private:
    void onRequested(QWebEngineDownloadRequest* request);
    void onProgress(QWebEngineDownloadRequest* request);
    void onFinished(QWebEngineDownloadRequest* request);
    // Every running download's speed anew, as time passes whether or not anything arrives.
    void tellSpeeds();
    int indexOf(const QWebEngineDownloadRequest* request) const;
    void showProgress();
    void saveRecord() const;
    // A download whose address is here goes to the file given, without asking.
    struct Resumed {
        QString url;
        QString path;
    };

    platform::Dialogs& dialogs_;
    QWidget* window_;
    // Goes with the status bar, which the window may destroy before this object.
    QPointer<QToolButton> button_;
    QString folder_;
    QWebEngineProfile* profile_;
    QList<Entry> entries_;
    QList<RecordedDownload> leftBehind_;
    QList<Resumed> resumed_;
    QWebEnginePage* resumePage_ = nullptr;
    QTimer* speedTick_;
    std::unique_ptr<shell::FileOpener> desktopOpener_;
    shell::FileOpener* opener_;
    QString recordPath_;
    DownloadList* list_ = nullptr;
};

// The text of an entry's state for the list and the status bar.
QString downloadStateText(const Downloads::Entry& entry);

}  // namespace qg::downloads
