// The life cycle of the main window: the start-up sequence when it is first shown, the version check, and
// the shutdown sequence when it closes.
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include "common/gbk_text.h"
#include "platform/app_paths.h"
#include "shell/browser_tables.h"
#include "shell/browser_view.h"
#include "shell/main_window.h"
#include "shell/tab_manager.h"
#include "shell/update_check.h"

namespace qg::shell {

namespace {

constexpr int kMakersSiteDelayLimitMs = 5000;

}  // namespace

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!started_) {
        started_ = true;
        onMainWindowCreated();
    }
}

void MainWindow::openFirstPage() {
    if (firstPageOpened_) {
        return;
    }
    firstPageOpened_ = true;
    // 1. The participants' start-up turn. The favorites store opens later, once the first page is on its way
    // (or when first used): deriving the key of system.ini and filling the hidden pane would hold that page
    // up.
    for (ShellParticipant* participant : participants_) {
        participant->atStartUp();
    }
    // 2. The home page, also the text of the address box.
    homePage_ = settings_.homePage;
    address_->setEditText(homePage_);
    // 3. The first tab browser, after the participants' turn for its address (the shared jar's cookies for
    // its page go in then; the rest follow that page). One made before the window had that done by its maker.
    if (firstBrowser_ != nullptr) {
        tabs_->adoptFirstBrowser(firstBrowser_.release());
    } else {
        for (ShellParticipant* participant : participants_) {
            participant->atFirstTabOpening(homePage_);
        }
        tabs_->createFirstBrowser(homePage_);
    }
    showToolbarPicturesSoon();
}

void MainWindow::takeFirstBrowser(std::unique_ptr<BrowserView> browser) {
    if (!firstPageOpened_) {
        firstBrowser_ = std::move(browser);
    }
}

void MainWindow::onMainWindowCreated() {
    // 1.-3. Up to the first tab's page, unless the program did that before showing the window.
    openFirstPage();
    relayout();
    // 4. The favorites pane's height (set only here).
    favoritesFrame_->resize(favoritesFrame_->width(), qMax(0, client_->height() - 75));
    // 5.-6. The system-wide hot keys and the notification-area icon are participants that take their turn
    // once the first page is on its way, as does the favorites store: none of them is needed for that page.
    // 7.-9. The maker's site: counter page, banner list, version check. They start once the first tab's page
    // has loaded, so that they do not compete with it (at the latest after a few seconds); what they show
    // comes in their order all the same.
    bannerTimer_->start();
    if (homePage_.isEmpty()) {
        startMakersSiteReads();
    } else {
        connect(tabs_->browserAt(0), &BrowserView::downloadComplete, this, &MainWindow::startMakersSiteReads,
                Qt::SingleShotConnection);
        QTimer::singleShot(kMakersSiteDelayLimitMs, this, &MainWindow::startMakersSiteReads);
    }
}

void MainWindow::startMakersSiteReads() {
    if (makersSiteReadsStarted_) {
        return;
    }
    makersSiteReadsStarted_ = true;
    // The rest of the shared jar, then the tabs and downloads a crashed run left, offered once the first page
    // is on its way; none once the window has closed (it may, while an offer waits for an answer).
    for (ShellParticipant* participant : participants_) {
        if (ended_) {
            break;
        }
        participant->atFirstPageLoading();
    }
    // 7. The counter page, in a page that is never shown. Once it has loaded (the visit is counted) the page
    // goes, and with it the engine's process that drew it.
    counterPage_ = new QWebEnginePage(profile_, this);
    counterPage_->setObjectName(QStringLiteral("统计"));
    connect(counterPage_, &QWebEnginePage::loadFinished, counterPage_, &QObject::deleteLater);
    counterPage_->load(QUrl(settings_.makerSite + QStringLiteral("/Counter/Counter.asp")));
    // 8. The banner list, then 9. on Saturdays the version check, one after the other.
    fetchBannerList([this] {
        const QDateTime now = options_.clock ? options_.clock() : QDateTime::currentDateTime();
        if (isUpdateCheckDay(now.date())) {
            checkForUpdate(true, [this] { emit startUpFinished(); });
        } else {
            emit startUpFinished();
        }
    });
}

void MainWindow::fetchBannerList(std::function<void()> done) {
    platform::fetchWhole(*network_, QUrl(settings_.makerSite + QStringLiteral("/tupian.html")),
                         options_.networkTimeoutMs, this,
                         [this, done = std::move(done)](const platform::FetchResult& result) {
                             banners_.setList(parseBannerList(result.body));
                             done();
                         });
}

void MainWindow::checkForUpdate(bool silentWhenCurrent, std::function<void()> done) {
    platform::fetchWhole(
        *network_, QUrl(settings_.makerSite + QStringLiteral("/1.txt")), options_.networkTimeoutMs, this,
        [this, silentWhenCurrent, done = std::move(done)](const platform::FetchResult& result) {
            if (announcesUpdate(result.body)) {
                const platform::MessageAnswer answer =
                    platform::showMessage(dialogs_, this, QStringLiteral("有新版本，是否更新？"), QString(),
                                          platform::MessageButtons::OkCancel);
                if (answer == platform::MessageAnswer::Ok) {
                    openInNewTab(settings_.makerSite);
                }
            } else if (!silentWhenCurrent) {
                // A check that could not be made says so; only a version file read says there is none.
                if (result.ok) {
                    platform::showMessage(dialogs_, this, QStringLiteral("无新版本！"));
                } else {
                    platform::showMessage(dialogs_, this, updateCheckFailureText(result.status), QString(),
                                          platform::MessageButtons::Ok, platform::MessageIcon::Warning);
                }
            }
            if (done) {
                done();
            }
        });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!ended_ && !confirmClosingTabs()) {
        event->ignore();
        return;
    }
    onMainWindowDestroying();
    event->accept();
}

bool MainWindow::confirmClosingTabs() {
    const int open = tabs_->count();
    const QString doNotAsk = platform::programPath(QStringLiteral("Data/close-without-asking"));
    if (open < 2 || QFileInfo::exists(doNotAsk)) {
        return true;
    }
    bool stopAsking = false;
    platform::MessageRequest question;
    question.text = QStringLiteral("关闭 %1 个网页？").arg(open);
    question.title = QStringLiteral("退出");
    question.buttons = platform::MessageButtons::OkCancel;
    question.icon = platform::MessageIcon::Question;
    question.checkBoxText = QStringLiteral("不再询问");
    question.checkBoxChecked = &stopAsking;
    if (dialogs_.showMessage(this, question) != platform::MessageAnswer::Ok) {
        return false;
    }
    if (stopAsking) {
        // Remembered in the program folder: the settings file is the user's own.
        QDir().mkpath(QFileInfo(doNotAsk).absolutePath());
        QFile mark(doNotAsk);
        mark.open(QIODevice::WriteOnly);
    }
    return true;
}

void MainWindow::onMainWindowDestroying() {
    if (ended_) {
        return;
    }
    ended_ = true;
    bannerTimer_->stop();
    // 1. The participants' first shutdown turn: the session file goes (a clean end), the favorites database
    // closes.
    for (ShellParticipant* participant : participants_) {
        participant->atShutdownBegin();
    }
    // 2.-3. The participants' last turn: the notification-area icon goes, then the favorites database file is
    // compacted.
    for (ShellParticipant* participant : participants_) {
        participant->atShutdownEnd();
    }
    // 4. The process ends with code 0 once the event loop has returned (the program's main).
}

}  // namespace qg::shell
