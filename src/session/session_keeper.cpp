/*
 * Keeps the session file in step with the open tabs. The constructor wires tab, page and identity
 * changes to scheduleSave, which starts a single-shot timer whose timeout runs save; save writes
 * every tab's address and identity. start must run before anything is written: it offers the
 * left-behind tabs and only then allows saving. end stops saving and removes the file, but only if
 * start had run.
 */
#include "session/session_keeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include "session/session_file.h"
#include "shell/browser_view.h"
#include "shell/identity_profiles.h"
#include "shell/tab_manager.h"

namespace qg::session {

namespace {

// Changes come in bursts (a load reports several); one write covers them.
constexpr int kSaveDelayMs = 300;

}  // namespace

SessionKeeper::SessionKeeper(shell::TabManager& tabs, shell::IdentityProfiles* identities,
                             platform::Dialogs& dialogs, QWidget* window, QString path)
    : QObject(window),
      tabs_(tabs),
      identities_(identities),
      dialogs_(dialogs),
      window_(window),
      path_(std::move(path)),
      timer_(new QTimer(this)) {
    // Single shot, and started only when idle, so the first change of a burst fixes the write 300
    // ms later and the changes that follow within that time ride along.
    timer_->setSingleShot(true);
    timer_->setInterval(kSaveDelayMs);
    connect(timer_, &QTimer::timeout, this, &SessionKeeper::save);
    // Each new browser is watched as it is created, so its address changes and downloads also
    // schedule a save.
    connect(&tabs_, &shell::TabManager::browserCreated, this, &SessionKeeper::watch);
    connect(&tabs_, &shell::TabManager::tabClosed, this, &SessionKeeper::scheduleSave);
    connect(&tabs_, &shell::TabManager::currentTabChanged, this, &SessionKeeper::scheduleSave);
    if (identities_ != nullptr) {
        connect(identities_, &shell::IdentityProfiles::identityChanged, this, &SessionKeeper::scheduleSave);
    }
}

void SessionKeeper::watch(shell::BrowserView* browser) {
    connect(browser, &QWebEngineView::urlChanged, this, &SessionKeeper::scheduleSave);
    connect(browser, &shell::BrowserView::downloadBegin, this, &SessionKeeper::scheduleSave);
}

void SessionKeeper::start() {
    // A second call, or a call after end, does nothing, so the offer is made at most once.
    if (started_ || ended_) {
        return;
    }
    const QList<SessionTab> left = readLeftBehindTabs(path_);
    if (!left.isEmpty()) {
        const platform::MessageAnswer answer = platform::showMessage(
            dialogs_, window_,
            QStringLiteral("上次浏览器没有正常关闭。是否重新打开当时的 %1 个网页？").arg(left.size()),
            QStringLiteral("恢复网页"), platform::MessageButtons::YesNo, platform::MessageIcon::Question);
        // ended_ is checked again because the question box waits for an answer, and end may run
        // during that wait.
        if (answer == platform::MessageAnswer::Yes && !ended_) {
            for (const SessionTab& tab : left) {
                QWebEngineProfile* profile = nullptr;
                if (identities_ != nullptr && !tab.identityUser.isEmpty()) {
                    profile =
                        identities_->profileFor({tab.identityDomain, tab.identityUser}, QUrl(tab.address));
                }
                // A null from openInNewTab stops the restore; the profile fetched for that tab is
                // handed back first, so it is not kept for a tab that never opened.
                if (tabs_.openInNewTab(tab.address, profile) == nullptr) {
                    if (profile != nullptr) {
                        identities_->release(profile);
                    }
                    break;  // the tab limit, said once
                }
            }
        }
    }
    // The window may have closed while the question was open.
    if (ended_) {
        return;
    }
    // Saving is allowed only now, so the left-behind file is not overwritten before the offer;
    // this first save then replaces it with the tabs now open, whether they were restored or not.
    started_ = true;
    save();
}

void SessionKeeper::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    timer_->stop();
    // Without start the file stays, so the next run can still offer it.
    if (started_) {
        QFile::remove(path_);
    }
}

void SessionKeeper::scheduleSave() {
    if (started_ && !ended_ && !timer_->isActive()) {
        timer_->start();
    }
}

void SessionKeeper::save() {
    if (!started_ || ended_) {
        return;
    }
    QStringList addresses;
    QList<SessionTab> tabs;
    for (const shell::BrowserView* browser : tabs_.browsers()) {
        // Encoded: the decoded form would turn "%20%20" into two spaces, and a space is no part of an
        // address.
        SessionTab tab{QString::fromLatin1(browser->urlInUse().toEncoded()), {}, {}};
        if (identities_ != nullptr) {
            if (const std::optional<shell::IdentityKey> key =
                    identities_->identityOf(&browser->browserPage())) {
                tab.identityDomain = key->domain;
                tab.identityUser = key->user;
            }
        }
        addresses.append(tab.address);
        tabs.append(tab);
    }
    // A failed write leaves the last good file; the next change tries again.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // saved is emitted only after a successful write, with the addresses in tab order.
    if (writeSessionTabs(path_, tabs)) {
        emit saved(addresses);
    }
}

}  // namespace qg::session
