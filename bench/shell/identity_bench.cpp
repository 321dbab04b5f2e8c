// Identity tabs against ordinary tabs, side by side in one run: the memory of the whole process tree (sum of
// PSS) with 5 tabs of one local site in 5 identities against 5 ordinary tabs of it, and the time from
// opening a tab to its page's title, an identity's (its profile made and seeded from an enciphered saved
// login) against an ordinary new tab's. An identity is opened from the account list, which has read the
// site's cookie-set file when it was shown, so the file's key is known by then; the worst case, a file whose
// key nothing in the run has derived yet, is timed as well.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "accounts/identity_logins.h"
#include "keyed/derived_keys.h"
#include "keyed/keyed_file.h"
#include "local_http_server.h"
#include "platform/app_paths.h"
#include "platform/settings.h"
#include "platform/web_engine_environment.h"
#include "process_tree_memory.h"
#include "scripted_dialogs.h"
#include "session/browser_profile.h"
#include "shell/identity_profiles.h"
#include "shell/main_window.h"
#include "shell/tab_caption.h"
#include "shell/tab_manager.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

constexpr int kTabs = 5;
constexpr int kRounds = 9;

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return qg::testing::waitFor(condition, timeoutMs, 5);
}

bool allShowTitle(const qg::shell::MainWindow& window, int count) {
    if (window.tabs().count() != count) {
        return false;
    }
    for (qg::shell::BrowserView* browser : window.tabs().browsers()) {
        if (browser->title() != QStringLiteral("Identity page")) {
            return false;
        }
    }
    return true;
}

// A window whose home page is blank: the first tab opened takes its place.
struct BenchWindow {
    explicit BenchWindow(qg::testing::ScriptedDialogs& dialogs) {
        qg::shell::ShellOptions options;
        options.registerHotKeys = false;
        window =
            std::make_unique<qg::shell::MainWindow>(dialogs, qg::session::createBrowserProfile(), options);
        logins = std::make_unique<qg::accounts::IdentityLogins>(
            window->identities(), qg::platform::programPath(QStringLiteral("Data/Cook")), settings);
        window->show();
        // The home page's blank tab, captioned as blank, is the one the first tab opened takes over.
        waitUntil([this] { return window->tabs().tabCaption(0) == qg::shell::kBlankTabCaption; });
    }
    ~BenchWindow() {
        logins.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens address in a new tab, in user's identity when user is set; the tab's browser.
    qg::shell::BrowserView* open(const QString& address, const QString& user) {
        QElapsedTimer clock;
        clock.start();
        QWebEngineProfile* profile = user.isEmpty() ? nullptr
                                                    : window->identities().profileFor(
                                                          {QStringLiteral("127.0.0.1"), user}, QUrl(address));
        profileMs = clock.elapsed();
        return window->tabs().openInNewTab(address, profile);
    }

    qg::platform::QuillgateSettings settings = qg::platform::QuillgateSettings::load();
    std::unique_ptr<qg::shell::MainWindow> window;
    std::unique_ptr<qg::accounts::IdentityLogins> logins;
    qint64 profileMs = 0;  // of the last open: making and seeding the identity's profile
};

// Sum of PSS with kTabs tabs of the page, each in an identity of its own when identities is set.
qg::bench::TreeMemory memoryWith(qg::testing::ScriptedDialogs& dialogs, const QString& page,
                                 bool identities) {
    BenchWindow bench(dialogs);
    for (int i = 0; i < kTabs; ++i) {
        // Each tab loaded before the next: a lone tab still captioned blank would be taken over again.
        bench.open(page, identities ? QStringLiteral("user%1").arg(i) : QString());
        waitUntil([&] { return allShowTitle(*bench.window, i + 1); });
    }
    if (!waitUntil([&] { return allShowTitle(*bench.window, kTabs); }, 120000)) {
        std::fprintf(stderr, "%s: the tabs did not all load:", identities ? "identities" : "ordinary");
        for (qg::shell::BrowserView* browser : bench.window->tabs().browsers()) {
            std::fprintf(stderr, " [%s]", qPrintable(browser->title()));
        }
        std::fprintf(stderr, "\n");
    }
    spin(3000);  // let the engine settle
    return qg::bench::processTreeMemory();
}

double median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : static_cast<double>(values.at(values.size() / 2));
}

}  // namespace

int main(int argc, char* argv[]) {
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    qg::testing::TempHome home;
    qg::platform::ensureProgramFolders();
    qg::testing::LocalHttpServer server;
    if (!server.start()) {
        return 1;
    }
    QByteArray body = "<!DOCTYPE html><title>Identity page</title><h1>Identity page</h1>";
    for (int i = 0; i < 50; ++i) {
        body += "<p>A paragraph of text that fills the page a little, as an ordinary page would.</p>";
    }
    server.setFallback(
        [body](const qg::testing::RecordedRequest&) { return qg::testing::LocalHttpServer::html(body); });
    const QString page = server.baseUrl() + QStringLiteral("/page.html");
    home.setSetting("quillgate.conf", "browser/home_page", QStringLiteral("about:blank"));
    home.setSetting("quillgate.conf", "site/maker", server.baseUrl());

    // Every user has a saved login, as one opened from the account list has.
    const QString cookieSets = qg::platform::programPath(QStringLiteral("Data/Cook/127.0.0.1.cok"));
    for (int i = 0; i < kTabs + 2 * kRounds; ++i) {
        qg::keyed::KeyedFile::writeValue(cookieSets, qg::platform::defaultCookieSetPassword(),
                                         QStringLiteral("COK"), QStringLiteral("user%1").arg(i),
                                         QStringLiteral("user=user%1;sid=s%1").arg(i));
    }

    qg::testing::ScriptedDialogs dialogs;
    const qg::bench::TreeMemory ordinary = memoryWith(dialogs, page, false);
    const qg::bench::TreeMemory identity = memoryWith(dialogs, page, true);
    std::printf("%d ordinary tabs:   %2d processes, PSS %7.1f MiB\n", kTabs, ordinary.processes,
                ordinary.pssKiB / 1024.0);
    std::printf("%d identity tabs:   %2d processes, PSS %7.1f MiB  (%.2fx)\n", kTabs, identity.processes,
                identity.pssKiB / 1024.0,
                static_cast<double>(identity.pssKiB) / std::max<qint64>(1, ordinary.pssKiB));

    // Opening to the title, in turns, each tab closed again (an identity's profile ends with it).
    BenchWindow bench(dialogs);
    bench.open(page, QString());  // the window's own tab, so that closing the measured one leaves it
    waitUntil([&] { return allShowTitle(*bench.window, 1); });
    enum Kind { Ordinary, FromList, KeyDerived, kKinds };
    QList<qint64> openMs[kKinds];
    QList<qint64> profileMs[kKinds];
    for (int round = 0; round < kRounds; ++round) {
        for (const Kind kind : {Ordinary, FromList, KeyDerived}) {
            const QString address = page + QStringLiteral("?round=%1&kind=%2").arg(round).arg(kind);
            const QString user =
                kind == Ordinary ? QString() : QStringLiteral("user%1").arg(kTabs + 2 * round + kind - 1);
            if (kind == FromList) {
                // The account list was shown before its menu was: it read the site's users.
                qg::keyed::KeyedFile::listKeys(cookieSets, qg::platform::defaultCookieSetPassword(),
                                               QStringLiteral("COK"));
            } else if (kind == KeyDerived) {
                qg::keyed::forgetDerivedKeys();
            }
            QElapsedTimer clock;
            clock.start();
            qg::shell::BrowserView* browser = bench.open(address, user);
            if (browser == nullptr ||
                !waitUntil([&] { return browser->title() == QStringLiteral("Identity page"); })) {
                std::fprintf(stderr, "a tab did not load\n");
                return 1;
            }
            openMs[kind].append(clock.elapsed());
            profileMs[kind].append(bench.profileMs);
            bench.window->tabs().closeTab(bench.window->tabs().indexOf(browser));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            spin(300);
        }
    }
    const double ordinaryMedian = median(openMs[Ordinary]);
    std::printf("open to title, median of %d, in turns: ordinary %.0f ms\n", kRounds, ordinaryMedian);
    for (const Kind kind : {FromList, KeyDerived}) {
        const double identityMedian = median(openMs[kind]);
        std::printf("  identity, %s: %.0f ms  (%.2fx); its profile made and seeded: median %.0f ms\n",
                    kind == FromList ? "from the account list" : "key derived afresh", identityMedian,
                    identityMedian / std::max(1.0, ordinaryMedian), median(profileMs[kind]));
    }
    return 0;
}
