#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QWebEnginePage>
#include <cstdio>
#include <ctime>

#include "apps/program_icon.h"
#include "apps/quillgate_features.h"
#include "favorites/favorites_session.h"
#include "platform/app_paths.h"
#include "platform/heap_tuning.h"
#include "platform/instance_channel.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_translations.h"
#include "platform/settings.h"
#include "platform/text_codecs.h"
#include "platform/web_engine_environment.h"
#include "session/browser_profile.h"
#include "session/shared_cookie_loader.h"
#include "shell/browser_view.h"
#include "shell/first_page.h"
#include "shell/main_window.h"
#include "shell/shell_participant.h"
#include "shell/tab_manager.h"

// Where start-up spends its time: QT_LOGGING_RULES="quillgate.startup.debug=true" quillgate
Q_LOGGING_CATEGORY(startUp, "quillgate.startup", QtWarningMsg)

namespace {

// How long a second start waits for the running instance to take its addresses.
constexpr int kHandOverPatienceMs = 10000;

void complain(const QString& text) {
    std::fprintf(stderr, "quillgate: %s\n", text.toLocal8Bit().constData());
}

// The addresses of the command line; what is not an address is named on stderr and left out.
QStringList addressesOfCommandLine(const QStringList& arguments) {
    QStringList addresses;
    const QString here = QDir::currentPath();
    for (const QString& argument : arguments) {
        const QString address = qg::platform::addressFromArgument(argument, here);
        if (address.isEmpty()) {
            complain(QStringLiteral("not an address, left out: \"%1\"").arg(argument));
        } else {
            addresses.append(address);
        }
    }
    return addresses;
}

// Each address in a new tab; the first one refused by the 15-tab rule (its message shown once) ends the
// list. The shared jar's cookies for them go in first, should the jar still be loading.
void openAddresses(qg::shell::MainWindow& window, const QStringList& addresses) {
    if (qg::session::SharedCookieLoader* cookies = qg::session::SharedCookieLoader::of(window.profile())) {
        cookies->loadFor(addresses);
    }
    for (const QString& address : addresses) {
        if (window.tabs().openInNewTab(address) == nullptr) {
            break;
        }
    }
}

// The program's picture goes on its windows once the first page is on its way: reading and converting its
// sizes would hold that page up.
class WindowIcon final : public qg::shell::ShellParticipant {
public:
    void atFirstPageLoading() override {
        QApplication::setWindowIcon(qg::apps::programIcon(QStringLiteral("org.quillgate.Quillgate")));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Each step with the milliseconds since launch and the processor milliseconds this thread has used
    // (loading the libraries included).
    const auto trace = [&sinceStart](const char* step) {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        qCDebug(startUp, "%6lld ms  %6.1f ms used  %s", static_cast<long long>(sinceStart.elapsed()),
                static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6, step);
    };
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    trace("application");
    // Every file is read and written in GBK: without the codecs they would silently come out empty.
    if (qg::platform::QtDialogs codecDialogs; !qg::platform::confirmGbkTextAvailable(codecDialogs)) {
        return 1;
    }
    trace("text codecs");
    QApplication::setApplicationName(QStringLiteral("quillgate"));
    // The installed desktop entry: the desktop finds the window's icon and name through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillgate.Quillgate"));
    qg::platform::installQtChineseTranslations(app);
    trace("translations");

    // A start with addresses while this user's quillgate runs hands them over and ends.
    const QStringList addresses = addressesOfCommandLine(QApplication::arguments().mid(1));
    const QString socketPath = qg::platform::instanceSocketPath(qg::platform::programFolder());
    const auto handOver = [&]() -> int {
        switch (qg::platform::handOverAddresses(socketPath, addresses, kHandOverPatienceMs)) {
            case qg::platform::HandOverResult::Delivered:
                return 0;
            case qg::platform::HandOverResult::NoAnswer:
                complain(QStringLiteral("the running quillgate did not take the addresses"));
                return 1;
            case qg::platform::HandOverResult::NoInstance:
                break;
        }
        return -1;
    };
    // Later starts hand their addresses to this one through the listener. -1: go on; otherwise the code to
    // end with (this start's addresses went to a start that won the race).
    qg::platform::InstanceListener listener;
    const auto listen = [&]() -> int {
        switch (listener.listen(socketPath)) {
            case qg::platform::InstanceListener::ListenResult::Listening:
                break;
            case qg::platform::InstanceListener::ListenResult::TakenByRunningInstance:
                // Another start won the race; without addresses this one runs on its own, as before.
                if (!addresses.isEmpty()) {
                    const int code = handOver();
                    return code >= 0 ? code : 1;
                }
                break;
            case qg::platform::InstanceListener::ListenResult::Failed:
                complain(QStringLiteral("later starts cannot hand addresses to this one: ") +
                         listener.errorText());
                break;
        }
        return -1;
    };
    if (!addresses.isEmpty()) {
        if (const int code = handOver(); code >= 0) {
            return code;
        }
        if (const int code = listen(); code >= 0) {
            return code;
        }
        trace("instance socket");
    }
    qg::platform::ensureProgramFolders();

    qg::platform::QtDialogs dialogs;
    WindowIcon icon;  // a participant: outlives the window
    // Outlives the window: its pane lives in the window's favorites frame until the window is gone.
    qg::favorites::FavoritesSession favorites(dialogs);

    QWebEngineProfile* profile = qg::session::createBrowserProfile();
    trace("web profile made");
    // The first page is requested before the window is built: the engine's processes start on it and the
    // page is fetched while the window, its menus and toolbars are made. The shared jar's cookies for its
    // site go in first.
    const QString homePage = qg::platform::QuillgateSettings::load().homePage;
    if (qg::session::SharedCookieLoader* cookies = qg::session::SharedCookieLoader::of(profile)) {
        cookies->loadFor({homePage});
    }
    std::unique_ptr<qg::shell::BrowserView> firstBrowser = qg::shell::requestFirstPage(profile, homePage);
    trace("first page requested");
    // A start without addresses has nothing to hand over: it listens once its own first page is on its way.
    if (addresses.isEmpty()) {
        listen();
        trace("instance socket");
    }
    qg::shell::MainWindow window(dialogs, profile);
    window.takeFirstBrowser(std::move(firstBrowser));
    trace("main window made");
    // Before the features: the notification-area icon takes the program's picture from the windows.
    window.addParticipant(icon);
    qg::apps::QuillgateFeatures features(window, &favorites);
    trace("features made");
    window.openFirstPage();
    trace("first tab in the window");
    window.show();
    trace("window shown, start-up sequence run");
    openAddresses(window, addresses);
    if (startUp().isDebugEnabled()) {
        QObject::connect(&window, &QWidget::windowTitleChanged, &window, [trace](const QString& title) {
            trace(qPrintable(QStringLiteral("window title: ") + title));
        });
        if (qg::shell::BrowserView* first = window.tabs().browserAt(0)) {
            QObject::connect(first, &qg::shell::BrowserView::downloadComplete, &window,
                             [trace] { trace("first page loaded"); });
        }
        QObject::connect(&window, &qg::shell::MainWindow::startUpFinished, &window,
                         [trace] { trace("maker's site reads done"); });
        if (auto* cookies = qg::session::SharedCookieLoader::of(window.profile())) {
            QObject::connect(cookies, &qg::session::SharedCookieLoader::done, &window,
                             [trace] { trace("shared cookie jar loaded"); });
        }
    }
    // What start-up freed goes back to the system once its reads are done and the hidden counter page has
    // gone (it is deleted once loaded), and the heap stays compact after.
    QObject::connect(
        &window, &qg::shell::MainWindow::startUpFinished, &window,
        [&window] {
            QWebEnginePage* counter = window.counterPage();
            if (counter == nullptr) {
                qg::platform::keepHeapCompact();
                return;
            }
            // Queued: the page's memory is freed only after its destroyed signal.
            QObject::connect(
                counter, &QObject::destroyed, &window, [] { qg::platform::keepHeapCompact(); },
                Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    QObject::connect(&listener, &qg::platform::InstanceListener::addressesReceived, &window,
                     [&window](const QStringList& handedOver) {
                         if (window.isMinimized()) {
                             window.showNormal();
                         }
                         window.raise();
                         window.activateWindow();
                         openAddresses(window, handedOver);
                     });
    app.exec();
    // The shutdown sequence runs while the features are still there (it has already run when the window
    // was closed by the user).
    window.close();
    // The process always ends with code 0.
    return 0;
}
