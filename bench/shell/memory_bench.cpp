// Memory of each program's whole process tree (the program and the web engine's processes) as a user runs
// it, with 1 and with 15 tabs showing the same local page: quillgate, a program that only shows one web view
// (1 tab only) and, when installed, Falkon. Every program starts with empty folders of its own, loads its
// pages, settles for a few seconds, and is then measured from /proc.
//
//   bench_shell_memory [--one-tab] [--runs N] [--quillgate PATH] [--before PATH]
//
// One tab is measured N times (3 unless told), in turns, and the median told; fifteen tabs once. --quillgate
// measures another build of it; --before adds one more build (an earlier one, say).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "local_http_server.h"
#include "process_tree_memory.h"

namespace {

using qg::testing::LocalHttpServer;

constexpr int kTabs = 15;
constexpr int kSettleMs = 3000;

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Program {
    QString label;
    QString binary;
    bool isQuillgate = false;
    bool manyTabs = true;  // measured with 15 tabs too: takes several addresses on its command line
    QStringList environment;
};

int loadedCount(const LocalHttpServer& server, const QByteArray& path) {
    int count = 0;
    for (const auto& request : server.requests()) {
        count += request.path() == path ? 1 : 0;
    }
    return count;
}

// Starts program on tabs pages and measures its tree once they have loaded and the engine has settled.
bool measure(LocalHttpServer& server, const Program& program, int tabs, int serial,
             qg::bench::TreeMemory& memory) {
    const QString page = server.baseUrl() + QStringLiteral("/memory-%1.html").arg(serial);
    const QByteArray loaded = "/loaded-" + QByteArray::number(serial);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    for (const QString& entry : program.environment) {
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    QStringList arguments;
    if (program.isQuillgate) {
        // The home page is the first tab, each address of the command line one more.
        QSettings settings(home.path() + QStringLiteral("/config/quillgate/quillgate.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("browser/home_page"), page);
        settings.setValue(QStringLiteral("site/maker"), server.baseUrl());
        settings.sync();
        for (int i = 1; i < tabs; ++i) {
            arguments << page;
        }
    } else {
        for (int i = 0; i < tabs; ++i) {
            arguments << page;
        }
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program.binary, arguments);
    QElapsedTimer clock;
    clock.start();
    while (loadedCount(server, loaded) < tabs && clock.elapsed() < 120000) {
        spin(20);
    }
    const bool allLoaded = loadedCount(server, loaded) >= tabs;
    spin(kSettleMs);  // what the programs do once their pages are in (the maker's site, caches) settles
    memory = qg::bench::processTreeMemory(static_cast<pid_t>(process.processId()));
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    spin(500);  // the engine's helper processes end a moment after the program
    return allLoaded;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool oneTabOnly = false;
    int runs = 3;
    QString quillgate = QStringLiteral(QUILLGATE_BINARY);
    QString before;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--one-tab") {
            oneTabOnly = true;
        } else if (QByteArray(argv[i]) == "--quillgate" && i + 1 < argc) {
            quillgate = QString::fromLocal8Bit(argv[++i]);
        } else if (QByteArray(argv[i]) == "--before" && i + 1 < argc) {
            before = QString::fromLocal8Bit(argv[++i]);
        } else if (QByteArray(argv[i]) == "--runs" && i + 1 < argc) {
            runs = qMax(1, QByteArray(argv[++i]).toInt());
        }
    }
    LocalHttpServer server;
    if (!server.start()) {
        return 1;
    }
    QByteArray paragraphs;
    for (int i = 0; i < 50; ++i) {
        paragraphs += "<p>A paragraph of text that fills the page a little, as an ordinary page would.</p>";
    }
    server.setFallback([paragraphs](const qg::testing::RecordedRequest& request) {
        const QByteArray path = request.path();
        if (path.startsWith("/memory-")) {
            const QByteArray serial = path.mid(8).chopped(5);
            return LocalHttpServer::html(
                "<!DOCTYPE html><title>Memory page</title><h1>Memory page</h1>"
                "<script>addEventListener('load', function () { fetch('/loaded-" +
                serial + "'); });</script>" + paragraphs);
        }
        if (path.startsWith("/loaded-")) {
            return LocalHttpServer::text("ok");
        }
        qg::testing::HttpReply missing;
        missing.status = 404;
        missing.reason = "Not Found";
        return missing;
    });

    // The bare view first: the others are told against it.
    QList<Program> programs = {
        {QStringLiteral("bare view"), QStringLiteral(MINIMAL_BROWSER_BINARY), false, false, {}},
        {QStringLiteral("quillgate"), quillgate, true, true, {}},
    };
    if (!before.isEmpty()) {
        programs.append({QStringLiteral("before"), before, true, true, {}});
    }
    const QString falkon = QStandardPaths::findExecutable(QStringLiteral("falkon"));
    if (!falkon.isEmpty()) {
        // One tab only: of several addresses on its command line Falkon opens only some.
        programs.append({QStringLiteral("Falkon"),
                         falkon,
                         false,
                         false,
                         {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")}});
    }

    int serial = 0;
    bool complete = true;
    const auto print = [](const Program& program, int tabs, const qg::bench::TreeMemory& memory,
                          qint64 barePss) {
        std::printf(
            "%-10s %2d tab%s %2d processes, resident %7.1f MiB (sum of RSS), proportional %7.1f MiB "
            "(sum of PSS)",
            qPrintable(program.label), tabs, tabs == 1 ? ": " : "s:", memory.processes,
            memory.rssKiB / 1024.0, memory.pssKiB / 1024.0);
        if (barePss > 0) {
            std::printf(", %.2fx the bare view", static_cast<double>(memory.pssKiB) / barePss);
        }
        std::printf("\n");
        std::fflush(stdout);
    };

    // One tab, in turns; the run with the median proportional set of each program is told.
    QList<QList<qg::bench::TreeMemory>> oneTab(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (qsizetype p = 0; p < programs.size(); ++p) {
            qg::bench::TreeMemory memory;
            if (!measure(server, programs[p], 1, ++serial, memory)) {
                std::fprintf(stderr, "%s did not load its page\n", qPrintable(programs[p].label));
                complete = false;
            }
            std::printf("run %d: ", run + 1);
            print(programs[p], 1, memory, 0);
            oneTab[p].append(memory);
        }
    }
    std::printf("\nmedian of %d:\n", runs);
    qint64 barePss = 0;
    for (qsizetype p = 0; p < programs.size(); ++p) {
        std::sort(oneTab[p].begin(), oneTab[p].end(),
                  [](const auto& a, const auto& b) { return a.pssKiB < b.pssKiB; });
        const qg::bench::TreeMemory middle = oneTab[p].at(oneTab[p].size() / 2);
        print(programs[p], 1, middle, barePss);
        barePss = p == 0 ? middle.pssKiB : barePss;
    }
    if (!oneTabOnly) {
        for (const Program& program : programs) {
            if (!program.manyTabs) {
                continue;
            }
            qg::bench::TreeMemory memory;
            if (!measure(server, program, kTabs, ++serial, memory)) {
                std::fprintf(stderr, "%s did not load its %d pages\n", qPrintable(program.label), kTabs);
                complete = false;
            }
            print(program, kTabs, memory, 0);
        }
    }
    return complete ? 0 : 1;
}
