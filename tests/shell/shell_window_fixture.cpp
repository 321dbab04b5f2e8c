/*
 * Fixture for main-window tests against a local HTTP server. SetUp starts the server and points
 * the site and the three search-host settings at it. makeWindow builds the window, its features
 * and its participants, and TearDown saves a screenshot on failure before closing everything. The
 * wait helpers run a nested event loop in short slices until a condition holds or a deadline
 * passes, so page loads and script answers keep being delivered while a test waits. The lookup
 * helpers find widgets by object name and tabs through the window's tab manager.
 */
#include "shell_window_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "session/browser_profile.h"
#include "shell/tab_manager.h"

namespace qg::shell::testing {

void ShellWindowTest::SetUp() {
    ASSERT_TRUE(server.start());
    home.setSetting("quillgate.conf", "site/maker", server.baseUrl());
    home.setSetting("quillgate.conf", "search/baidu", server.hostAndPort());
    home.setSetting("quillgate.conf", "search/google", server.hostAndPort());
    home.setSetting("quillgate.conf", "search/xunlei", server.hostAndPort());
}

void ShellWindowTest::TearDown() {
    // Only a failed test with a window gets a screenshot. Parameterized test names contain
    // slashes, which are replaced so the file lands directly in the temp directory.
    if (window && HasFailure()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString shot = QDir::temp().filePath(
            QStringLiteral("shell-%1-%2.png")
                .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))
                .replace(u'/', u'_'));
        window->grab().save(shot);
        std::fprintf(stderr, "screenshot of the failed test: %s\n", qPrintable(shot));
    }
    closeWindow();
    // A short spin lets the events queued by the closing run before the next test starts.
    spin(50);
}

void ShellWindowTest::closeWindow() {
    // The features are reset first, since they were built with a reference to the window.
    features.reset();
    window.reset();
    // Browsers retired with deleteLater go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ShellOptions ShellWindowTest::defaultOptions() {
    ShellOptions options;
    options.registerHotKeys = false;
    options.networkTimeoutMs = 2000;
    // A fixed clock keeps time-dependent behaviour the same on every run.
    options.clock = [] { return QDateTime(QDate(2024, 6, 5), QTime(10, 0)); };  // a Wednesday
    return options;
}

void ShellWindowTest::makeWindow(ShellOptions options) {
    // Each call builds a fresh window with a new browser profile; participants are added after the
    // features.
    window = std::make_unique<MainWindow>(dialogs, session::createBrowserProfile(), std::move(options));
    features = std::make_unique<apps::QuillgateFeatures>(*window, favoritesSession.get(), &launchers);
    for (ShellParticipant* participant : participants) {
        window->addParticipant(*participant);
    }
}

MainWindow& ShellWindowTest::showWindow(ShellOptions options) {
    makeWindow(std::move(options));
    window->show();
    return *window;
}

MainWindow& ShellWindowTest::openWindow(ShellOptions options) {
    makeWindow(std::move(options));
    // The spy exists before show, so a start-up that finishes during show is still counted;
    // otherwise the wait allows 30 seconds.
    QSignalSpy started(window.get(), &MainWindow::startUpFinished);
    window->show();
    EXPECT_TRUE(started.count() > 0 || started.wait(30000)) << "start-up did not finish";
    return *window;
}

void ShellWindowTest::openAt(const QByteArray& path) {
    setHomePage(url(path));
    openWindow();
    // The home page must load in the first tab, and the window must then become active within the
    // default timeout.
    ASSERT_TRUE(waitForLoad(browser(0), url(path)));
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
}

void ShellWindowTest::servePage(const QByteArray& path, const QString& title, const QByteArray& body,
                                const QByteArray& head) {
    // The title is HTML-escaped; head and body are inserted as given.
    server.route(path, qg::testing::LocalHttpServer::html(
                           "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                           title.toHtmlEscaped().toUtf8() + "</title>" + head + "</head><body>" + body +
                           "</body></html>"));
}

bool ShellWindowTest::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Returns true at once if the condition already holds; otherwise it checks again after each 20
    // ms spin until the deadline passes.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        spin(20);
    }
    return true;
}

void ShellWindowTest::spin(int ms) {
    // The nested loop processes queued events and network replies until the single-shot timer
    // quits it.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ShellWindowTest::waitForLoad(BrowserView* browser, const QString& address, int timeoutMs) {
    QPointer<BrowserView> guarded(browser);
    // A deleted browser makes the condition false through QPointer. A load counts only when the
    // expected URL and a non-empty title are present, and the page scripts must be ready as well.
    return waitFor(
               [&] { return guarded && guarded->url().toString() == address && !guarded->title().isEmpty(); },
               timeoutMs) &&
           waitForPageScripts(browser);
}

bool ShellWindowTest::waitForPageScripts(BrowserView* browser) {
    QPointer<BrowserView> guarded(browser);
    // The answer may come after this wait has ended: it goes to shared state.
    auto ready = std::make_shared<bool>(false);
    return waitFor([&] {
        if (!guarded) {
            return false;
        }
        // Each poll sends a new query in the application world and spins 30 ms. ready therefore
        // reflects the latest answer that has arrived.
        guarded->page()->runJavaScript(
            QStringLiteral("typeof qg === 'object' && document.readyState === 'complete'"),
            QWebEngineScript::ApplicationWorld,
            [ready](const QVariant& answer) { *ready = answer.toBool(); });
        spin(30);
        return *ready;
    });
}

QTabBar* ShellWindowTest::tabBar() const {
    return window->tabs().tabBar();
}

QComboBox* ShellWindowTest::addressBox() const {
    // Widgets are found by their object names.
    return window->findChild<QComboBox*>(QStringLiteral("地址"));
}

QComboBox* ShellWindowTest::searchEngineBox() const {
    return window->findChild<QComboBox*>(QStringLiteral("搜索引擎"));
}

QLabel* ShellWindowTest::label(const char* name) const {
    return window->findChild<QLabel*>(QString::fromUtf8(name));
}

QListWidget* ShellWindowTest::historyList() const {
    return window->findChild<QListWidget*>(QStringLiteral("历史网页"));
}

QStringList ShellWindowTest::captions() const {
    QStringList texts;
    for (int i = 0; i < tabBar()->count(); ++i) {
        // One caption per tab of the bar, read through the tab manager.
        texts << window->tabs().tabCaption(i);
    }
    return texts;
}

BrowserView* ShellWindowTest::browser(int index) const {
    return window->tabs().browserAt(index);
}

int ShellWindowTest::tabCount() const {
    return window->tabs().count();
}

}  // namespace qg::shell::testing
