/*
 * Tracks file downloads from web engine profiles. Each request gets a save path, either asked for
 * through a dialog or taken from the queue of downloads resumed after a crash; the engine writes
 * to a partial file, and on completion that file is moved to the chosen path. Entries live in one
 * list addressed by position: onRequested appends, onProgress, tellSpeeds and onFinished update,
 * and each change emits entryChanged with the index. Adding or finishing an entry, and the
 * destructor, write the whole list to the record file, so Running entries found there at the next
 * start mean the run ended without the destructor. showProgress keeps the status bar button and
 * the speed timer in step with the list.
 */
#include "downloads/downloads.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <utility>

#include "downloads/download_files.h"
#include "downloads/download_list.h"
#include "platform/atomic_file.h"

namespace qg::downloads {

namespace {

// Progress as a percentage when the total is known, otherwise the bytes so far in whole KB: 512 of
// 2048 gives "25%", and 3000 with a total of -1 gives "2KB".
QString percent(qint64 received, qint64 total) {
    return total > 0 ? QStringLiteral("%1%").arg(received * 100 / total)
                     : QString::number(received / 1024) + "KB";
}

// A steady clock for the speeds: the wall clock may jump.
qint64 steadyMs() {
    // Started once, on the first call, through the initialising lambda; every later call reads the
    // same timer, so readings taken at different times are comparable.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// A running download's speed is told anew this often, also while nothing arrives.
constexpr int kSpeedTickMs = 1000;

// The files a download cut off by a crash leaves: the engine writes to "<partial>.download" and renames it
// to the partial name when the last byte is in.
QStringList leftoverFiles(const QString& partialPath) {
    // An empty partial path yields no files, so the constructor drops such a download instead of
    // keeping it aside.
    QStringList files;
    if (partialPath.isEmpty()) {
        return files;
    }
    // Both names are checked because a crash may come before or after the engine's rename.
    for (const QString& file : {partialPath, partialPath + QStringLiteral(".download")}) {
        if (QFileInfo::exists(file)) {
            files.append(file);
        }
    }
    return files;
}

}  // namespace

// The Running text joins the percent with the speed text read at the current steady time; a Failed
// entry shows its stored reason.
QString downloadStateText(const Downloads::Entry& entry) {
    switch (entry.state) {
        case Downloads::State::Running:
            return QStringLiteral("正在下载 %1").arg(percent(entry.received, entry.total)) +
                   entry.speed.text(steadyMs(), entry.total);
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
                     QWidget* statusBar, const QRect& buttonRect, const QString& recordPath)
    : QObject(window),
      dialogs_(dialogs),
      window_(window),
      button_(new QToolButton(statusBar)),
      folder_(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)),
      profile_(profile),
      speedTick_(new QTimer(this)),
      desktopOpener_(std::make_unique<shell::DesktopFileOpener>()),
      opener_(desktopOpener_.get()),
      recordPath_(recordPath) {
    speedTick_->setInterval(kSpeedTickMs);
    connect(speedTick_, &QTimer::timeout, this, &Downloads::tellSpeeds);
    button_->setObjectName(QStringLiteral("下载进度"));
    button_->setGeometry(buttonRect);
    button_->setAutoRaise(true);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button_->hide();
    connect(button_, &QToolButton::clicked, this, &Downloads::showList);
    // Only this profile is watched here; the downloads of other profiles arrive once they are
    // passed to watchProfile.
    watchProfile(profile);

    // A missing or unreadable record leaves the list empty. Finished entries come back with no
    // request and an unstarted speed. Running ones mean the earlier run ended without the
    // destructor: they are kept aside only if a partial file still exists, and are otherwise
    // dropped, leaving the record at its next save.
    QFile record(recordPath_);
    if (record.open(QIODevice::ReadOnly)) {
        for (const RecordedDownload& earlier : readDownloadRecord(record.readAll())) {
            if (earlier.state != State::Running) {
                Entry entry;
                entry.url = earlier.url;
                entry.path = earlier.path;
                entry.state = earlier.state;
                entry.reason = earlier.reason;
                entry.received = earlier.received;
                entry.total = earlier.total;
                entries_.append(entry);
            } else if (!leftoverFiles(earlier.partialPath).isEmpty()) {
                leftBehind_.append(earlier);
            }
        }
    }
    // Shows the button at once when earlier entries were loaded; downloads kept aside stay out of
    // the list until offerLeftBehind handles them.
    showProgress();
}

void Downloads::offerLeftBehind() {
    // Emptied first, so a second call asks nothing.
    const QList<RecordedDownload> left = std::exchange(leftBehind_, {});
    if (left.isEmpty()) {
        return;
    }
    QStringList names;
    for (const RecordedDownload& download : left) {
        names.append(QDir::toNativeSeparators(download.path));
    }
    const platform::MessageAnswer answer = platform::showMessage(
        dialogs_, window_,
        QStringLiteral("上次浏览器没有正常关闭，有 %1 个下载没有完成：\n%2\n\n是否重新下载？"
                       "选“否”删除这些未完成的文件。")
            .arg(left.size())
            .arg(names.join(u'\n')),
        QStringLiteral("未完成的下载"), platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    // Partial files are removed whatever the answer, so a download started again is a fresh
    // download of the address, not a continuation of the old file.
    for (const RecordedDownload& download : left) {
        for (const QString& file : leftoverFiles(download.partialPath)) {
            QFile::remove(file);
        }
        // On Yes with an address, the download is queued in resumed_ so that onRequested takes the
        // old path without a dialog. It is started through one hidden page on profile_, created
        // once and reused, and becomes an entry only when its request arrives. On No, or with no
        // address, it is listed as Cancelled at once.
        if (answer == platform::MessageAnswer::Yes && !download.url.isEmpty()) {
            resumed_.append({download.url, download.path});
            if (resumePage_ == nullptr) {
                resumePage_ = new QWebEnginePage(profile_, this);
            }
            resumePage_->download(QUrl(download.url));
        } else {
            Entry entry;
            entry.url = download.url;
            entry.path = download.path;
            entry.state = State::Cancelled;
            entry.reason = QStringLiteral("未完成的文件已删除");
            entries_.append(entry);
            emit entryChanged(static_cast<int>(entries_.size()) - 1);
        }
    }
    showProgress();
    // Saved here so the Cancelled entries just added reach the record; resumed downloads reach it
    // when their requests arrive.
    saveRecord();
}

void Downloads::saveRecord() const {
    // Running entries are written with their partial path, which lets the next start find their
    // leftover files.
    QList<RecordedDownload> rows;
    for (const Entry& entry : entries_) {
        rows.append({entry.url, entry.path, entry.partialPath, entry.state, entry.reason, entry.received,
                     entry.total});
    }
    // A record that cannot be written costs the list of a later run, never a download.
    QDir().mkpath(QFileInfo(recordPath_).absolutePath());
    platform::writeFileAtomically(recordPath_, writeDownloadRecord(rows));
}

void Downloads::watchProfile(QWebEngineProfile* profile) {
    connect(profile, &QWebEngineProfile::downloadRequested, this, &Downloads::onRequested);
}

Downloads::~Downloads() {
    // Whatever still runs is given up with the program; its partial file goes too.
    for (Entry& entry : entries_) {
        if (entry.state == State::Running) {
            if (entry.request != nullptr) {
                // Disconnected before the cancel so that it cannot call back into onFinished on an
                // object that is being destroyed.
                entry.request->disconnect(this);
                entry.request->cancel();
            }
            // Marked Cancelled before the save so the record holds no Running entry, and the next
            // start has nothing to offer after a normal exit.
            QFile::remove(entry.partialPath);
            entry.state = State::Cancelled;
        }
    }
    saveRecord();
}

void Downloads::onRequested(QWebEngineDownloadRequest* request) {
    // Page saves are left alone, and so is any request that is no longer in the requested state.
    if (request->isSavePageDownload() || request->state() != QWebEngineDownloadRequest::DownloadRequested) {
        return;  // 另存为 saves pages itself
    }
    QString chosen;
    bool asked = false;
    // The first queued address that matches is taken and removed, so two resumed downloads of one
    // address go to their paths in queue order.
    for (qsizetype i = 0; i < resumed_.size(); ++i) {
        if (QUrl(resumed_.at(i).url) == request->url()) {
            chosen = resumed_.takeAt(i).path;
            break;
        }
    }
    if (chosen.isEmpty()) {
        platform::FileDialogRequest dialog;
        dialog.title = QStringLiteral("保存文件");
        dialog.folder = QDir(folder_).filePath(request->downloadFileName());
        dialog.filter = QStringLiteral("所有文件 (*)");
        chosen = dialogs_.chooseSaveFile(window_, dialog);
        // Closing the dialog without a name cancels the request, and no entry is made.
        if (chosen.isEmpty()) {
            request->cancel();
            return;
        }
        // Remembered for the next dialog of this run only; it is not written to the record.
        folder_ = QFileInfo(chosen).absolutePath();
        asked = true;
    }
    const QFileInfo target(chosen);
    Entry entry;
    entry.request = request;
    entry.url = request->url().toString();
    entry.speed.start(steadyMs());
    entry.path = target.absoluteFilePath();
    // The dialog asked before a file of that name is replaced.
    entry.replace = asked && target.exists();
    // The engine is pointed at the partial path, so the chosen file stays untouched until
    // moveIntoPlace runs in onFinished.
    entry.partialPath = partialPathFor(entry.path);
    entry.total = request->totalBytes();
    const QFileInfo partial(entry.partialPath);
    request->setDownloadDirectory(partial.absolutePath());
    request->setDownloadFileName(partial.fileName());
    // The lambdas capture the request, and indexOf maps it back to its entry; Qt ends the
    // connections when either object is destroyed.
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            [this, request] { onProgress(request); });
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, request] { onFinished(request); });
    // Appended and connected before accept, so any signal the accepted request sends already finds
    // its entry.
    entries_.append(entry);
    request->accept();
    showProgress();
    // Saved as Running with its partial path, so a crash from here on leaves the download for
    // offerLeftBehind.
    saveRecord();
    emit entryChanged(static_cast<int>(entries_.size()) - 1);
}

// Linear search by request pointer. Entries from earlier runs have a null request and never match;
// -1 means the request has no entry.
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
    // Signals that arrive after the entry has left Running are ignored, so a finished entry keeps
    // its recorded counts.
    if (i < 0 || entries_.at(i).state != State::Running) {
        return;
    }
    entries_[i].received = request->receivedBytes();
    entries_[i].total = request->totalBytes();
    entries_[i].speed.update(steadyMs(), entries_[i].received);
    showProgress();
    emit entryChanged(i);
}

void Downloads::tellSpeeds() {
    const qint64 now = steadyMs();
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).state == State::Running) {
            // Fed the unchanged byte count when nothing has arrived, so the shown speed follows
            // the time passing.
            entries_[i].speed.update(now, entries_.at(i).received);
            emit entryChanged(i);
        }
    }
}

void Downloads::onFinished(QWebEngineDownloadRequest* request) {
    const int i = indexOf(request);
    // isFinishedChanged may fire while the request is not finished; the Running check also makes
    // each entry finish only once.
    if (i < 0 || !request->isFinished() || entries_.at(i).state != State::Running) {
        return;
    }
    Entry& entry = entries_[i];
    entry.received = request->receivedBytes();
    if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
        // An empty path from moveIntoPlace means the move failed, and its reason becomes the
        // entry's. On success, the returned path replaces the chosen one as where the file ended
        // up.
        const PlacedFile placed = moveIntoPlace(entry.partialPath, entry.path, entry.replace);
        if (placed.path.isEmpty()) {
            entry.state = State::Failed;
            entry.reason = placed.reason;
            // The partial file is removed so that a failed move leaves nothing behind.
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
    saveRecord();
    emit entryChanged(i);
}

void Downloads::showProgress() {
    if (button_ == nullptr) {
        return;  // the window is going
    }
    int running = 0;
    qint64 received = 0;
    qint64 total = 0;
    // One running download of unknown size makes the whole total unknown. For example, 1 MB of 4
    // MB twice gives "25%", but with the second size unknown the text is "2048KB".
    bool totalsKnown = true;
    for (const Entry& entry : std::as_const(entries_)) {
        if (entry.state == State::Running) {
            ++running;
            received += entry.received;
            total += entry.total;
            totalsKnown = totalsKnown && entry.total > 0;
        }
    }
    // Only running downloads have a speed to tell.
    if (running == 0) {
        speedTick_->stop();
    } else if (!speedTick_->isActive()) {
        speedTick_->start();
    }
    if (running > 0) {
        button_->setText(
            QStringLiteral("下载 %1 个：%2").arg(running).arg(percent(received, totalsKnown ? total : -1)));
    } else if (!entries_.isEmpty()) {
        const Entry& last = entries_.constLast();
        button_->setText(
            QStringLiteral("%1 %2").arg(QFileInfo(last.path).fileName(), downloadStateText(last)));
    }
    // Hidden only while the list is empty; finished entries keep the button visible.
    button_->setVisible(!entries_.isEmpty());
}

// Only cancels the engine request; the entry becomes Cancelled when onFinished sees the finished
// request. Out-of-range indexes, finished entries and entries whose request is gone do nothing.
void Downloads::cancel(int index) {
    if (index >= 0 && index < entries_.size() && entries_.at(index).state == State::Running &&
        entries_.at(index).request != nullptr) {
        entries_.at(index).request->cancel();
    }
}

void Downloads::open(int index) const {
    if (index >= 0 && index < entries_.size() && entries_.at(index).state == State::Completed) {
        opener_->open(entries_.at(index).path);
    }
}

// Allowed for entries in any state; it opens the directory part of the entry's path.
void Downloads::openFolder(int index) const {
    if (index >= 0 && index < entries_.size()) {
        opener_->open(QFileInfo(entries_.at(index).path).absolutePath());
    }
}

void Downloads::setFileOpener(shell::FileOpener* opener) {
    opener_ = opener != nullptr ? opener : desktopOpener_.get();
}

QToolButton* Downloads::progressButton() const {
    return button_;
}

void Downloads::showList() {
    // Built once and kept, with the window as its parent.
    if (list_ == nullptr) {
        list_ = new DownloadList(*this, window_);
    }
    // Within the screen of the window, whatever its size and scale.
    if (QScreen* screen = window_->screen()) {
        const QRect room = screen->availableGeometry();
        // The size is capped at nine tenths of the available area: on a 1920 x 1040 area, at most
        // 1728 x 936.
        QRect frame(list_->pos(), list_->size().boundedTo(room.size() * 9 / 10));
        // A hidden list is centred on the window each time it is shown; a visible one keeps its
        // place.
        if (!list_->isVisible()) {
            frame.moveCenter(window_->frameGeometry().center());
        }
        // The frame is then pushed back inside the area by clamping its left and top edges.
        frame.moveLeft(qBound(room.left(), frame.left(), room.right() - frame.width()));
        frame.moveTop(qBound(room.top(), frame.top(), room.bottom() - frame.height()));
        list_->setGeometry(frame);
    }
    list_->show();
    list_->raise();
    list_->activateWindow();
}

}  // namespace qg::downloads
