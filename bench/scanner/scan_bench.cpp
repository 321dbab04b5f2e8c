// Scan throughput: 10,000 names against a registrar on 127.0.0.1 that answers at once with three answer
// cells per name. The registrar runs in a child process (this program started with --serve), so that the
// figures are the scanner's alone: names per second, and resident memory at the start and the end of a
// scan through the window, then of a second scan after clearing the results (a leak would show there),
// then the query engine alone without a window.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QUrlQuery>
#include <cstdio>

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

namespace {

constexpr int kNames = 10'000;

int serve(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qg::testing::LocalHttpServer server;
    if (!server.start()) {
        return 1;
    }
    server.setFallback([&server](const qg::testing::RecordedRequest& request) {
        server.clearRequests();  // the benchmark runs long: keep no record
        const QString name = QUrlQuery(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)))
                                 .queryItemValue(QStringLiteral("domainToCheck"));
        return qg::testing::registrarPage(name);
    });
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    return app.exec();
}

long long kib(qint64 value) {
    return static_cast<long long>(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        return serve(argc, argv);
    }
    QApplication app(argc, argv);
    QProcess registrar;
    registrar.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!registrar.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the registrar did not start\n");
        return 1;
    }
    const QString host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(registrar.readLine().trimmed());

    qg::testing::TempHome home;
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"), host);
    QString names;
    for (int i = 0; i < kNames; ++i) {
        names += QStringLiteral("three%1\r\n").arg(i);
    }

    qg::platform::QtDialogs dialogs;
    qg::scanner::ScannerWindow window(dialogs);
    window.show();
    for (const int slot : {38, 39, 42}) {  // com, net, cn
        window.checkBoxTable().box(slot)->setChecked(true);
    }
    window.nameList()->setText(names);
    QApplication::processEvents();
    auto* start = window.findChild<QPushButton*>(QStringLiteral("start"));
    int failures = 0;
    for (int run = 1; run <= 2; ++run) {
        const qint64 residentStart = qg::bench::residentKib();
        QElapsedTimer clock;
        clock.start();
        start->click();
        const double seconds = clock.elapsed() / 1000.0;
        QApplication::processEvents();
        const int rows = window.results()->rowCount();
        failures += rows == 3 * kNames ? 0 : 1;
        std::printf(
            "window scan %d: %d names in %.2f s, %.0f names per second, %d rows; resident memory %lld KiB "
            "at the start, %lld KiB at the end\n",
            run, kNames, seconds, kNames / seconds, rows, kib(residentStart), kib(qg::bench::residentKib()));
        window.findChild<QPushButton*>(QStringLiteral("clearResults"))->click();
        QApplication::processEvents();
    }

    // The query engine alone, without a window: the HTTP routine, the pattern and the rows.
    qg::scanner::ScanInput input{
        host, {QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("cn")}, {}};
    input.names.setText(names);
    qg::scanner::ScanControl control;
    qg::scanner::HttpFetcher fetcher;
    qg::scanner::ResultListModel rows;
    QElapsedTimer clock;
    clock.start();
    qg::scanner::RunScan(
        control.start(), input, control,
        [&fetcher](const QString& url) -> std::optional<QByteArray> { return fetcher.HttpFetch(url); },
        [&rows](const qg::scanner::ScanRow& row) { rows.addRow(row); });
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("query engine without a window: %d names in %.2f s, %.0f names per second, %d rows\n", kNames,
                seconds, kNames / seconds, rows.rowCount());

    registrar.kill();
    registrar.waitForFinished();
    return failures == 0 && rows.rowCount() == 3 * kNames ? 0 : 1;
}
