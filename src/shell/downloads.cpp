/*
 * Handles the profile's download requests. Each request asks for a target file, has the engine
 * write to a partial file beside it, and on completion moves that file into place. Entries are
 * only ever appended, so an index stays valid for the life of the object, and entryChanged names
 * it. A hidden status-bar button shows a summary once an entry exists and opens the DownloadList,
 * which is created on first use. The destructor cancels running downloads and removes their
 * partial files.
 */
#include "shell/downloads.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "shell/download_files.h"
#include "shell/download_list.h"

namespace qg::shell {

namespace {

// Integer percent when the total is known: 512000 of 1024000 gives "50%". Otherwise it gives whole
// kilobytes received, so 3072 bytes gives "3KB".
QString percent(qint64 received, qint64 total) {
    return total > 0 ? QStringLiteral("%1%").arg(received * 100 / total)
                     : QString::number(received / 1024) + "KB";
}

}  // namespace

// Failed entries show the recorded reason; a value outside the four states gives empty text.
QString downloadStateText(const Downloads::Entry& entry) {
    switch (entry.state) {
        case Downloads::State::Running:
            return QStringLiteral("正在下载 %1").arg(percent(entry.received, entry.total));
        case Downloads::State::Completed:
            return QStringLiteral("已完成");
        case Downloads::State::Cancelled:
            return QStringLiteral("已取消");
        case Downloads::State::Failed:
            return QStringLiteral("失败：%1").arg(entry.reason);
    }
    return {};
}

Downloads::Downloads(QWebEngineProfile* profile, platform::Dialogs& dialogs, QWidget* window,
                     QWidget* statusBar, const QRect& buttonRect)
    : QObject(window),
      dialogs_(dialogs),
      window_(window),
      button_(new QToolButton(statusBar)),
      folder_(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)) {
    button_->setObjectName(QStringLiteral("下载进度"));
    button_->setGeometry(buttonRect);
    button_->setAutoRaise(true);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button_->hide();
    connect(button_, &QToolButton::clicked, this, &Downloads::showList);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &Downloads::onRequested);
}

Downloads::~Downloads() {
    // Whatever still runs is given up with the program; its partial file goes too.
    for (Entry& entry : entries_) {
        if (entry.state == State::Running) {
            if (entry.request != nullptr) {
                // Disconnecting first keeps cancel's signals from calling the progress and finish
                // handlers while the object is being destroyed.
                entry.request->disconnect(this);
                entry.request->cancel();
            }
            QFile::remove(entry.partialPath);
        }
    }
}

void Downloads::onRequested(QWebEngineDownloadRequest* request) {
    // A request in any other state has already been accepted or cancelled.
    if (request->isSavePageDownload() || request->state() != QWebEngineDownloadRequest::DownloadRequested) {
        return;  // 另存为 saves pages itself
    }
    platform::FileDialogRequest dialog;
    dialog.title = QStringLiteral("保存文件");
    // The suggested file name is joined to the last folder, so the dialog proposes a full path.
    dialog.folder = QDir(folder_).filePath(request->downloadFileName());
    dialog.filter = QStringLiteral("所有文件 (*)");
    const QString chosen = dialogs_.chooseSaveFile(window_, dialog);
    // An empty choice means the dialog was cancelled: the request is cancelled and no entry is
    // made.
    if (chosen.isEmpty()) {
        request->cancel();
        return;
    }
    const QFileInfo target(chosen);
    folder_ = target.absolutePath();
    Entry entry;
    entry.request = request;
    entry.path = target.absoluteFilePath();
    // The dialog asked before a file of that name is replaced.
    entry.replace = target.exists();
    entry.partialPath = partialPathFor(entry.path);
    entry.total = request->totalBytes();
    const QFileInfo partial(entry.partialPath);
    // The engine writes to the partial path, not to the chosen one. Both parts are set before
    // accept, while they can still be changed.
    request->setDownloadDirectory(partial.absolutePath());
    request->setDownloadFileName(partial.fileName());
    // The handlers find their entry by pointer each time instead of holding an index.
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            [this, request] { onProgress(request); });
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, request] { onFinished(request); });
    entries_.append(entry);
    request->accept();
    showProgress();
    // The new entry is last, so its index is size minus one.
    emit entryChanged(static_cast<int>(entries_.size()) - 1);
}

// Linear search by request pointer; -1 when no entry has it.
int Downloads::indexOf(const QWebEngineDownloadRequest* request) const {
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).request == request) {
            return i;
        }
    }
    return -1;
}

void Downloads::onProgress(QWebEngineDownloadRequest* request) {
    const int i = indexOf(request);
    // Updates that come after an entry has left Running are ignored.
    if (i < 0 || entries_.at(i).state != State::Running) {
        return;
    }
    entries_[i].received = request->receivedBytes();
    // The total may only become known while the download runs, so it is read again.
    entries_[i].total = request->totalBytes();
    showProgress();
    emit entryChanged(i);
}

void Downloads::onFinished(QWebEngineDownloadRequest* request) {
    const int i = indexOf(request);
    // isFinishedChanged can fire more than once; only the first finish of an entry that is still
    // running is handled.
    if (i < 0 || !request->isFinished() || entries_.at(i).state != State::Running) {
        return;
    }
    Entry& entry = entries_[i];
    entry.received = request->receivedBytes();
    if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
        // An empty placed path means the move failed with a reason. Otherwise placed.path becomes
        // the entry's path, which may differ from the chosen path.
        const PlacedFile placed = moveIntoPlace(entry.partialPath, entry.path, entry.replace);
        if (placed.path.isEmpty()) {
            entry.state = State::Failed;
            entry.reason = placed.reason;
            QFile::remove(entry.partialPath);
        } else {
            entry.state = State::Completed;
            entry.path = placed.path;
        }
    } else {
        // A failed download is kept by the engine for resuming; nothing of it may stay behind.
        entry.state = request->state() == QWebEngineDownloadRequest::DownloadCancelled ? State::Cancelled
                                                                                       : State::Failed;
        entry.reason = request->interruptReasonString();
        QFile::remove(entry.partialPath);
    }
    showProgress();
    emit entryChanged(i);
}

// Sums the running entries. For two running at 1024 of 2048 each, the button shows 2 running at
// 50%. If any running total is unknown, it shows kilobytes instead, through percent's -1 case.
void Downloads::showProgress() {
    int running = 0;
    qint64 received = 0;
    qint64 total = 0;
    bool totalsKnown = true;
    for (const Entry& entry : std::as_const(entries_)) {
        if (entry.state == State::Running) {
            ++running;
            received += entry.received;
            total += entry.total;
            totalsKnown = totalsKnown && entry.total > 0;
        }
    }
    if (running > 0) {
        button_->setText(
            QStringLiteral("下载 %1 个：%2").arg(running).arg(percent(received, totalsKnown ? total : -1)));
    } else if (!entries_.isEmpty()) {
        const Entry& last = entries_.constLast();
        button_->setText(
            QStringLiteral("%1 %2").arg(QFileInfo(last.path).fileName(), downloadStateText(last)));
    }
    // The button stays hidden only while no download has been accepted.
    button_->setVisible(!entries_.isEmpty());
}

void Downloads::cancel(int index) {
    if (index >= 0 && index < entries_.size() && entries_.at(index).state == State::Running &&
        entries_.at(index).request != nullptr) {
        // This only asks the engine to cancel; the entry becomes Cancelled when onFinished sees
        // the finished request.
        entries_.at(index).request->cancel();
    }
}

// Only completed files open. openFolder works in any state, using the chosen target's folder.
void Downloads::open(int index) const {
    if (index >= 0 && index < entries_.size() && entries_.at(index).state == State::Completed) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(entries_.at(index).path));
    }
}

void Downloads::openFolder(int index) const {
    if (index >= 0 && index < entries_.size()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(entries_.at(index).path).absolutePath()));
    }
}

void Downloads::showList() {
    // The list is made once, on the first click, and then reused.
    if (list_ == nullptr) {
        list_ = new DownloadList(*this, window_);
    }
    list_->show();
    list_->raise();
    list_->activateWindow();
}

}  // namespace qg::shell
