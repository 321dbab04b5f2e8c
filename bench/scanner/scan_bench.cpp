// Scan throughput: 10,000 names against a registrar on 127.0.0.1 that answers at once with three answer
// cells per name and keeps its connections open, as HTTP/1.1 servers do. The registrar runs in a child
// process (this program started with --serve), so that the figures are the scanner's alone: names per
// second, and resident memory at the start and the end of a scan through the window, then of three more scans
// after clearing the results (a leak would show there as growth from scan to scan), then the query engine
// alone without a window, and the engine once more against a registrar that closes every connection after its
// answer. Options, for profiling (e.g. under valgrind --tool=callgrind, which counts this process alone):
// --names N asks N names instead of 10,000; --engine-only skips the scans through the window, --window-scans
// N makes them N instead of 4;
// --registrar HOST:PORT runs the query engine alone against that server (a real web server serving a page
// with three answer cells) instead of the registrars of its own, one request at a time and four at once in
// turn, twice; --memory asks 100,000 names (or --names N) four at once and tells the resident memory after
// the first 10,000 and at the end (the rows are counted, not kept: the memory is the scan's own).
#include <sys/resource.h>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>

#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

#include "local_http_server.h"
#include "platform/qt_dialogs.h"
#include "process_memory.h"
#include "scanned_registrar.h"
#include "scanner/http_fetch.h"
#include "scanner/name_list_edit.h"
#include "scanner/result_list_model.h"
#include "scanner/scan_runner.h"
#include "scanner/scanner_window.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

int namesAsked = 10'000;

int serve(int argc, char** argv, bool keepAlive) {
    QCoreApplication app(argc, argv);
    qg::testing::KeepAliveRegistrar kept;
    qg::testing::LocalHttpServer closing;
    kept.setRecording(false);  // the benchmark runs long: keep no record
    closing.setFallback([&closing](const qg::testing::RecordedRequest& request) {
        closing.clearRequests();
        return qg::testing::registrarPage(qg::testing::askedName(request.target));
    });
    if (!(keepAlive ? kept.start() : closing.start())) {
        return 1;
    }
    std::printf("%s\n", qPrintable(keepAlive ? kept.hostAndPort() : closing.hostAndPort()));
    std::fflush(stdout);
    return app.exec();
}

// Processor time this process has used so far (user and system), in microseconds: on a shared machine it
// varies less than the wall-clock time.
double processorMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

long long kib(qint64 value) {
    return static_cast<long long>(value);
}

// Starts a registrar child process and returns its host and port (empty when it did not start).
QString startRegistrar(QProcess& process, const char* mode) {
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!process.waitForReadyRead(10000)) {
        return {};
    }
    return QString::fromLatin1(process.readLine().trimmed());
}

struct EngineRun {
    int rows = 0;
    double namesPerSecond = 0;
};

// The query engine alone, without a window: the HTTP routine, the pattern and the rows, `parallel`
// requests at once. With memoryAt > 0 the rows are counted instead of kept, and the resident memory is
// told once that many lines have their rows, and at the end.
EngineRun engineScan(const QString& host, const QString& names, const char* label, int parallel = 1,
                     int memoryAt = 0) {
    qg::scanner::ScanInput input{
        host, {QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("cn")}, {}};
    input.names.setText(names);
    input.parallel = parallel;
    qg::scanner::ScanControl control;
    qg::scanner::HttpFetcher fetcher;
    qg::scanner::ScanLoop loop(control, fetcher);
    qg::scanner::ResultListModel rows;
    int counted = 0;
    qint64 residentThen = 0;
    QObject::connect(&loop, &qg::scanner::ScanLoop::rowsFound, &rows,
                     [&rows, &counted, memoryAt](const QList<qg::scanner::ScanRow>& found) {
                         counted += static_cast<int>(found.size());
                         if (memoryAt == 0) {
                             rows.addRows(found);
                         }
                     });
    QObject::connect(&loop, &qg::scanner::ScanLoop::answeredUpTo, &rows, [&residentThen, memoryAt](int line) {
        if (memoryAt > 0 && residentThen == 0 && line >= memoryAt) {
            residentThen = qg::bench::residentKib();
        }
    });
    QElapsedTimer clock;
    clock.start();
    const double processorStart = processorMicroseconds();
    CALLGRIND_ZERO_STATS;  // under callgrind, one profile per scan
    loop.start(input);
    qg::testing::waitFor([&control] { return !control.isRunning(); }, 3'600'000);
    CALLGRIND_DUMP_STATS_AT(label);
    const double seconds = clock.elapsed() / 1000.0;
    const double processorPerName = (processorMicroseconds() - processorStart) / namesAsked;
    std::printf(
        "query engine without a window, %s, %d at once: %d names in %.2f s, %.0f names per second, %.1f us "
        "of "
        "processor time per name, %d rows, %d connections\n",
        label, parallel, namesAsked, seconds, namesAsked / seconds, processorPerName, counted,
        loop.connectionsOpened());
    if (memoryAt > 0) {
        const qint64 residentEnd = qg::bench::residentKib();
        std::printf("resident memory after %d names %lld KiB, at the end (%d names) %lld KiB: %.2f times\n",
                    memoryAt, kib(residentThen), namesAsked, kib(residentEnd),
                    residentThen > 0 ? static_cast<double>(residentEnd) / residentThen : 0.0);
    }
    std::fflush(stdout);
    return {counted, namesAsked / seconds};
}

// Scans through the window, the results cleared after each; the number of scans without every row.
int windowScans(const QString& names, int scans) {
    int failures = 0;
    qg::platform::QtDialogs dialogs;
    qg::scanner::ScannerWindow window(dialogs);
    window.show();
    for (const int slot : {38, 39, 42}) {  // com, net, cn
        window.checkBoxTable().box(slot)->setChecked(true);
    }
    window.nameList()->setText(names);
    QApplication::processEvents();
    auto* start = window.findChild<QPushButton*>(QStringLiteral("start"));
    for (int run = 1; run <= scans; ++run) {
        const qint64 residentStart = qg::bench::residentKib();
        const qint64 heapStart = qg::bench::heapInUseKib();
        QElapsedTimer clock;
        clock.start();
        start->click();
        qg::testing::waitFor([&window] { return !window.scanControl().isRunning(); }, 600'000);
        const double seconds = clock.elapsed() / 1000.0;
        QApplication::processEvents();
        const int rows = window.results()->rowCount();
        failures += rows == 3 * namesAsked ? 0 : 1;
        std::printf(
            "window scan %d: %d names in %.2f s, %.0f names per second, %d rows; resident memory %lld KiB "
            "at the start, %lld KiB at the end; heap in use %lld KiB at the start, %lld KiB at the end\n",
            run, namesAsked, seconds, namesAsked / seconds, rows, kib(residentStart),
            kib(qg::bench::residentKib()), kib(heapStart), kib(qg::bench::heapInUseKib()));
        window.findChild<QPushButton*>(QStringLiteral("clearResults"))->click();
        QApplication::processEvents();
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        return serve(argc, argv, true);
    }
    if (argc > 1 && qstrcmp(argv[1], "--serve-closing") == 0) {
        return serve(argc, argv, false);
    }
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const bool engineOnly = arguments.contains(QStringLiteral("--engine-only"));
    const qsizetype scansOption = arguments.indexOf(QStringLiteral("--window-scans"));
    const int windowScanCount = scansOption > 0 ? arguments.value(scansOption + 1).toInt() : 4;
    const qsizetype namesOption = arguments.indexOf(QStringLiteral("--names"));
    if (namesOption > 0) {
        namesAsked = arguments.value(namesOption + 1).toInt();
        if (namesAsked <= 0) {
            std::fprintf(stderr, "--names wants a positive number\n");
            return 2;
        }
    }
    QString names;
    for (int i = 0; i < namesAsked; ++i) {
        names += QStringLiteral("three%1\r\n").arg(i);
    }
    const qsizetype registrarOption = arguments.indexOf(QStringLiteral("--registrar"));
    const bool memory = arguments.contains(QStringLiteral("--memory"));
    if (memory && namesOption < 0) {
        namesAsked = 100'000;
    }
    if (memory || registrarOption > 0) {
        names.clear();
        for (int i = 0; i < namesAsked; ++i) {
            names += QStringLiteral("three%1\r\n").arg(i);
        }
    }
    QProcess ownRegistrar;
    if (memory) {
        const QString host = registrarOption > 0 ? arguments.value(registrarOption + 1)
                                                 : startRegistrar(ownRegistrar, "--serve");
        qg::testing::TempHome home;
        const EngineRun run = engineScan(host, names, "memory", 4, std::min(10'000, namesAsked / 2));
        ownRegistrar.kill();
        ownRegistrar.waitForFinished();
        return run.rows == 3 * namesAsked ? 0 : 1;
    }
    if (registrarOption > 0) {
        const QString external = arguments.value(registrarOption + 1);
        qg::testing::TempHome home;
        int failures = 0;
        for (int round = 1; round <= 2; ++round) {
            const EngineRun one = engineScan(external, names, qPrintable(external), 1);
            const EngineRun four = engineScan(external, names, qPrintable(external), 4);
            failures += (one.rows == 3 * namesAsked ? 0 : 1) + (four.rows == 3 * namesAsked ? 0 : 1);
            std::printf("round %d: four at once ask %.2f times the names per second of one at a time\n",
                        round, four.namesPerSecond / one.namesPerSecond);
        }
        return failures == 0 ? 0 : 1;
    }

    QProcess registrar;
    QProcess closingRegistrar;
    const QString host = startRegistrar(registrar, "--serve");
    const QString closingHost = startRegistrar(closingRegistrar, "--serve-closing");
    if (host.isEmpty() || closingHost.isEmpty()) {
        std::fprintf(stderr, "the registrar did not start\n");
        return 1;
    }

    qg::testing::TempHome home;
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"), host);

    int failures = 0;
    if (!engineOnly) {
        failures += windowScans(names, windowScanCount);
    }

    failures += engineScan(host, names, "kept connection").rows == 3 * namesAsked ? 0 : 1;
    failures += engineScan(closingHost, names, "a connection per name").rows == 3 * namesAsked ? 0 : 1;
    failures += engineScan(host, names, "kept connections", 4).rows == 3 * namesAsked ? 0 : 1;

    for (QProcess* child : {&registrar, &closingRegistrar}) {
        child->kill();
        child->waitForFinished();
    }
    return failures == 0 ? 0 : 1;
}
