// Memory of quillgate's whole process tree (the program and the web engine's processes) with 1 and with 15
// tabs showing the same local page; for scale, the same for a program that only shows one web view on it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "local_http_server.h"
#include "platform/app_paths.h"
#include "platform/web_engine_environment.h"
#include "process_tree_memory.h"
#include "scripted_dialogs.h"
#include "session/browser_profile.h"
#include "shell/main_window.h"
#include "shell/tab_manager.h"
#include "temp_home.h"

namespace {

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool allLoaded(const qg::shell::MainWindow& window, const QString& page) {
    for (qg::shell::BrowserView* browser : window.tabs().browsers()) {
        if (browser->url().toString() != page || browser->title() != QStringLiteral("Memory page")) {
            return false;
        }
    }
    return true;
}

void report(const char* what, const qg::bench::TreeMemory& memory) {
    std::printf("%-10s %2d processes, resident %7.1f MiB (sum of RSS), proportional %7.1f MiB (sum of PSS)\n",
                what, memory.processes, memory.rssKiB / 1024.0, memory.pssKiB / 1024.0);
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
    QByteArray body =
        "<!DOCTYPE html><title>Memory page</title><h1>Memory page</h1>"
        "<script>addEventListener('load', function () { fetch('/loaded'); });</script>";
    for (int i = 0; i < 50; ++i) {
        body += "<p>A paragraph of text that fills the page a little, as an ordinary page would.</p>";
    }
    server.route("/page.html", qg::testing::LocalHttpServer::html(body));
    server.route("/loaded", qg::testing::LocalHttpServer::text("ok"));
    const QString page = server.baseUrl() + QStringLiteral("/page.html");
    home.setSetting("quillgate.conf", "browser/home_page", page);
    home.setSetting("quillgate.conf", "site/maker", server.baseUrl());

    qg::testing::ScriptedDialogs dialogs;
    qg::shell::ShellOptions options;
    options.registerHotKeys = false;
    qg::shell::MainWindow window(dialogs, qg::session::createBrowserProfile(), options);
    window.show();

    QElapsedTimer clock;
    clock.start();
    while (!allLoaded(window, page) && clock.elapsed() < 60000) {
        spin(20);
    }
    spin(2000);  // let the engine settle
    report("1 tab:", qg::bench::processTreeMemory());

    for (int i = 1; i < qg::shell::TabManager::kMaxTabs; ++i) {
        window.openInNewTab(page);
        while (!allLoaded(window, page) && clock.elapsed() < 120000) {
            spin(20);
        }
    }
    spin(2000);
    report("15 tabs:", qg::bench::processTreeMemory());
    const bool fifteen = allLoaded(window, page) && window.tabs().count() == 15;
    window.close();

    // The yardstick: one bare web view on the same page.
    server.clearRequests();
    QProcess minimal;
    minimal.setStandardErrorFile(QProcess::nullDevice());
    minimal.start(QStringLiteral(MINIMAL_BROWSER_BINARY), {page});
    clock.restart();
    while (server.requests().isEmpty() || server.requests().constLast().path() != "/loaded") {
        if (clock.elapsed() > 60000) {
            return 1;
        }
        spin(20);
    }
    spin(2000);
    report("bare view:", qg::bench::processTreeMemory(static_cast<pid_t>(minimal.processId())));
    minimal.terminate();
    minimal.waitForFinished(10000);
    return fifteen ? 0 : 1;
}
