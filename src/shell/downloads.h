#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/dialogs.h"

class QToolButton;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWidget;

namespace qg::shell {

class DownloadList;

// Files that pages hand over for saving: a save dialog (the last folder remembered, the user's Downloads
// folder at first), the file written under a name of its own while it runs and moved to the chosen name when
// complete, progress on a button of the status bar that opens the downloads list.
class Downloads : public QObject {
    Q_OBJECT
public:
    enum class State { Running, Completed, Cancelled, Failed };
    struct Entry {
        QPointer<QWebEngineDownloadRequest> request;
        QString path;  // the chosen file; where it ended up once completed
        QString partialPath;
        bool replace = false;  // the user agreed in the dialog to replace a file of that name
        State state = State::Running;
        qint64 received = 0;
        qint64 total = -1;  // unknown
        QString reason;     // why it failed
    };

    // The progress button is made in statusBar at buttonRect.
    Downloads(QWebEngineProfile* profile, platform::Dialogs& dialogs, QWidget* window, QWidget* statusBar,
              const QRect& buttonRect);
    ~Downloads() override;

    const QList<Entry>& entries() const { return entries_; }
    void cancel(int index);
    // Opens the finished file, or its folder, with the desktop's program.
    void open(int index) const;
    void openFolder(int index) const;
    // The downloads list, built on first use.
    void showList();
    DownloadList* list() const { return list_; }
    QToolButton* progressButton() const { return button_; }
    QString folder() const { return folder_; }

signals:
    // Entry index changed (added, progressed or finished).
    void entryChanged(int index);

private:
    void onRequested(QWebEngineDownloadRequest* request);
    void onProgress(QWebEngineDownloadRequest* request);
    void onFinished(QWebEngineDownloadRequest* request);
    int indexOf(const QWebEngineDownloadRequest* request) const;
    void showProgress();

    platform::Dialogs& dialogs_;
    QWidget* window_;
    QToolButton* button_;
    QString folder_;
    QList<Entry> entries_;
    DownloadList* list_ = nullptr;
};

// The text of an entry's state for the list and the status bar.
QString downloadStateText(const Downloads::Entry& entry);

}  // namespace qg::shell
