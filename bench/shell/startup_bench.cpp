// Start-up time of quillgate: from process start until its first page (a local page) has finished loading,
// against a program that only shows one QWebEngineView on the same page. Median of 5 runs each, taken in
// turns in the same run, after one warm-up run of each. An argument sets another number of runs.
//
// The page reports its own load event to the local server; the time is taken when that report arrives.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "local_http_server.h"
#include "temp_home.h"

namespace {

using qg::testing::LocalHttpServer;

// Milliseconds from start to the page's load event, or -1 when it did not come within 60 s.
qint64 timeToFirstPage(LocalHttpServer& server, const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
    server.clearRequests();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    qint64 elapsed = -1;
    while (clock.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
        const QList<qg::testing::RecordedRequest> requests = server.requests();
        if (std::any_of(requests.begin(), requests.end(),
                        [](const auto& r) { return r.path() == "/loaded"; })) {
            elapsed = clock.elapsed();
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qg::testing::TempHome home;
    LocalHttpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no local server\n");
        return 1;
    }
    server.route("/page.html",
                 LocalHttpServer::html("<!DOCTYPE html><title>Start-up page</title><p>start-up page</p>"
                                       "<script>addEventListener('load', function () {"
                                       " fetch('/loaded', {cache: 'no-store'}); });</script>"));
    server.route("/loaded", LocalHttpServer::text("ok"));
    const QString page = server.baseUrl() + QStringLiteral("/page.html");
    home.setSetting("quillgate.conf", "browser/home_page", page);
    home.setSetting("quillgate.conf", "site/maker", server.baseUrl());

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const int kRuns = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QList<qint64> quillgate;
    QList<qint64> minimal;
    for (int run = -1; run < kRuns; ++run) {  // run -1 warms up both (disk caches, profile folder)
        const qint64 a = timeToFirstPage(server, QStringLiteral(QUILLGATE_BINARY), {}, environment);
        const qint64 b = timeToFirstPage(server, QStringLiteral(MINIMAL_BROWSER_BINARY), {page}, environment);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a program did not load its page (quillgate %lld ms, minimal %lld ms)\n",
                         static_cast<long long>(a), static_cast<long long>(b));
            return 1;
        }
        if (run >= 0) {
            quillgate.append(a);
            minimal.append(b);
        }
        std::printf("run %d: quillgate %lld ms, minimal view %lld ms%s\n", run + 1, static_cast<long long>(a),
                    static_cast<long long>(b), run < 0 ? " (warm-up, not counted)" : "");
    }
    const qint64 q = median(quillgate);
    const qint64 m = median(minimal);
    std::printf(
        "start-up to first page loaded, median of %d: quillgate %lld ms, minimal view %lld ms, ratio %.2f "
        "(goal 1.25 or less)\n",
        kRuns, static_cast<long long>(q), static_cast<long long>(m), static_cast<double>(q) / m);
    return 0;
}
