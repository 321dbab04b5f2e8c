// Scan throughput: 10,000 names against a registrar on 127.0.0.1 that answers at once with three answer
// cells per name. The registrar runs in a child process (this program started with --serve), so that the
// figures are the scanner's alone: names per second and resident memory at the start and the end.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <cstdio>

#include "local_http_server.h"
#include "platform/qt_dialogs.h"
#include "process_memory.h"
#include "scanned_registrar.h"
#include "scanner/name_list_edit.h"
#include "scanner/result_list_model.h"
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
    const QString port = QString::fromLatin1(registrar.readLine().trimmed());

    qg::testing::TempHome home;
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"),
                    QStringLiteral("127.0.0.1:") + port);
    qg::platform::QtDialogs dialogs;
    qg::scanner::ScannerWindow window(dialogs);
    window.show();
    for (const int slot : {38, 39, 42}) {  // com, net, cn
        window.checkBoxTable().box(slot)->setChecked(true);
    }
    QString names;
    for (int i = 0; i < kNames; ++i) {
        names += QStringLiteral("three%1\r\n").arg(i);
    }
    window.nameList()->setText(names);
    QApplication::processEvents();
    const qint64 residentStart = qg::bench::residentKib();

    // Resident memory every 2,000 names, sampled while the scan waits for replies.
    QList<qint64> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const int done = window.results()->rowCount() / 3;
        if (done >= (samples.size() + 1) * 2000) {
            samples.append(qg::bench::residentKib());
        }
    });
    sampler.start(10);

    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton*>(QStringLiteral("start"))->click();
    const double seconds = clock.elapsed() / 1000.0;
    sampler.stop();
    const qint64 residentEnd = qg::bench::residentKib();
    const int rows = window.results()->rowCount();
    window.findChild<QPushButton*>(QStringLiteral("clearResults"))->click();
    QApplication::processEvents();

    std::printf("scanned %d names in %.2f s: %.0f names per second, %d rows\n", kNames, seconds,
                kNames / seconds, rows);
    std::printf(
        "resident memory: %lld KiB at the start, %lld KiB at the end (%lld KiB after clearing the rows)\n",
        static_cast<long long>(residentStart), static_cast<long long>(residentEnd),
        static_cast<long long>(qg::bench::residentKib()));
    std::printf("resident memory every 2,000 names:");
    for (const qint64 sample : samples) {
        std::printf(" %lld", static_cast<long long>(sample));
    }
    std::printf(" KiB\n");
    registrar.kill();
    registrar.waitForFinished();
    return rows == 3 * kNames ? 0 : 1;
}
