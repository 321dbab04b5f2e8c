// Start-up time of quillgate as a user sees it: from launch until the first page's title is on the window,
// for both kinds of start: the daily one (the program's folders used before and left by a clean end) and the
// first one (empty data, settings and cache folders). Side by side with a program that only shows one
// QWebEngineView and, when installed, Falkon (a browser on the same web engine), all on the same loopback
// page. The programs take turns in one run, after one warm-up start of each kind; each start ends by closing
// the window as a user does, so that the next daily start finds what a clean end leaves. The figures are
// medians of 9 starts (an argument sets another number), with the median of each round's own ratio to the
// bare view beside them. A second table gives the processor time each program had used when its title showed,
// of its main thread and of all its processes: steadier than the times on a busy machine, and it tells work
// on the program's thread from work in the engine.
//
//   bench_shell_startup [runs] [--cookies N] [--daily|--first] [--quillgate PATH] [--before PATH]
//
// --cookies N gives quillgate's daily folders a shared cookie jar of N lines (a user of domain-scanner
// collects many). --daily or --first measures one kind of start only. --quillgate measures another build of
// it; --before adds one more build to the turns (an earlier one, say). Each start's page has a title of its
// own, so that a window still showing an earlier title never counts; the title is not in the page's address,
// which a window shows as its title until the page's own title is in.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "local_http_server.h"
#include "process_tree_memory.h"
#include "x11_windows.h"

// Last: it brings Xlib, whose names (Bool, Status) clash with Qt's headers.
#include "title_watch.h"

namespace {

using qg::testing::LocalHttpServer;

struct Program {
    QString label;
    QString binary;
    QStringList arguments;  // "%PAGE%" stands for the page's address
    bool isQuillgate = false;
    // Set for this program only; the web engine refuses to start as root with its sandbox.
    QStringList environment;
};

enum class Start { Daily, First };

// The XDG folders of one program's user: data, settings, cache.
struct Home {
    QString root;
    QString data() const { return root + QStringLiteral("/data"); }
    QString config() const { return root + QStringLiteral("/config"); }
    QString cache() const { return root + QStringLiteral("/cache"); }
};

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits with the event loop running (the local server keeps answering) until the process has ended.
bool waitForEnd(QProcess& process, int timeoutMs) {
    if (process.state() == QProcess::NotRunning) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

struct Outcome {
    qint64 ms = -1;              // launch to the title; -1 when it never showed
    bool endedByClose = false;   // the window's close ended the program (a clean end)
    double mainThreadCpuMs = 0;  // processor time of the program's main thread up to the title
    double treeCpuMs = 0;        // of every thread of the program and the engine's processes
};

// A thread's processor time so far in milliseconds, to the microsecond (the scheduler's own account; the
// tick counts of /proc/<pid>/stat are 10 ms coarse).
double threadCpuMs(pid_t pid, const QString& thread) {
    QFile file(QStringLiteral("/proc/%1/task/%2/sched").arg(pid).arg(thread));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("se.sum_exec_runtime")) {
            return line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    return 0;
}

void readProcessorTimes(pid_t root, Outcome& outcome) {
    outcome.mainThreadCpuMs = threadCpuMs(root, QString::number(root));
    for (const pid_t pid : qg::bench::processTree(root)) {
        for (const QString& thread :
             QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            outcome.treeCpuMs += threadCpuMs(pid, thread);
        }
    }
}

Outcome startOnce(qg::bench::TitleWatch& watch, const Program& program, const Home& home, const QString& page,
                  const QByteArray& token) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.data());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.config());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.cache());
    for (const QString& entry : program.environment) {
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    process.setProcessEnvironment(environment);
    QStringList arguments = program.arguments;
    arguments.replaceInStrings(QStringLiteral("%PAGE%"), page);

    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    process.start(program.binary, arguments);
    const unsigned long window = watch.waitFor(token, 60000);
    if (window != 0) {
        outcome.ms = clock.elapsed();
        readProcessorTimes(static_cast<pid_t>(process.processId()), outcome);
        // As a user ends it: the window's close button. The shutdown runs as it does every day.
        qg::testing::requestClose(window);
        outcome.endedByClose = waitForEnd(process, 20000);
    }
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!waitForEnd(process, 10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The engine's helper processes end a moment after the program.
    spin(500);
    return outcome;
}

qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QString thousands(qint64 value) {
    return QLocale(QLocale::English).toString(value);
}

// A jar of lines cookies for as many sites, none of them the benchmark's page.
void writeCookieJar(const QString& path, int lines) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile jar(path);
    if (!jar.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    jar.write("# Netscape HTTP Cookie File\n");
    for (int i = 0; i < lines; ++i) {
        jar.write(
            QStringLiteral(".site%1.example\tTRUE\t/\tFALSE\t4102444800\tsession%2\tvalue-%1-abcdefghij\n")
                .arg(i / 4)
                .arg(i % 4)
                .toLatin1());
    }
}

void setQuillgateSettings(const Home& home, const QString& makerSite, const QString& page) {
    QSettings file(home.config() + QStringLiteral("/quillgate/quillgate.conf"), QSettings::IniFormat);
    file.setValue(QStringLiteral("site/maker"), makerSite);
    file.setValue(QStringLiteral("browser/home_page"), page);
    file.sync();
}

QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 9;
    int cookieLines = 0;
    QString quillgate = QStringLiteral(QUILLGATE_BINARY);
    QString before;
    QList<Start> kinds = {Start::Daily, Start::First};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--quillgate" && i + 1 < argc) {
            quillgate = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == "--before" && i + 1 < argc) {
            before = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == "--cookies" && i + 1 < argc) {
            cookieLines = QByteArray(argv[++i]).toInt();
        } else if (argument == "--daily") {
            kinds = {Start::Daily};
        } else if (argument == "--first") {
            kinds = {Start::First};
        } else {
            runs = qMax(1, argument.toInt());
        }
    }
    qg::bench::TitleWatch watch;
    if (!watch.isOpen()) {
        std::fprintf(stderr, "no X display (run under scripts/with-display.sh)\n");
        return 1;
    }
    LocalHttpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no local server\n");
        return 1;
    }
    server.setFallback([](const qg::testing::RecordedRequest& request) {
        // /start-<n>.html: a small page titled "[QGTITLE<n>]". The title is not part of the address, which a
        // window may show as its title until the page's own title has come.
        const QByteArray serial = request.path().mid(7).chopped(5);
        return LocalHttpServer::html("<!DOCTYPE html><title>[QGTITLE" + serial +
                                     "]</title><p>start-up page " + serial);
    });

    QList<Program> programs = {
        {QStringLiteral("quillgate"), quillgate, {}, true, {}},
        {QStringLiteral("bare QWebEngineView"),
         QStringLiteral(MINIMAL_BROWSER_BINARY),
         {QStringLiteral("%PAGE%")},
         false,
         {}},
    };
    const QString falkon = QStandardPaths::findExecutable(QStringLiteral("falkon"));
    if (!falkon.isEmpty()) {
        programs.append({QStringLiteral("Falkon"),
                         falkon,
                         {QStringLiteral("%PAGE%")},
                         false,
                         {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")}});
    }

    if (!before.isEmpty()) {
        programs.append({QStringLiteral("quillgate before"), before, {}, true, {}});
    }

    // Each program's daily folders, kept for the whole run; a first start gets new empty ones every time.
    QTemporaryDir everything;
    QList<Home> dailyHomes;
    for (qsizetype p = 0; p < programs.size(); ++p) {
        dailyHomes.append(Home{everything.path() + QStringLiteral("/daily-%1").arg(p)});
    }
    if (cookieLines > 0) {
        writeCookieJar(dailyHomes[0].data() + QStringLiteral("/quillgate/cookies.txt"), cookieLines);
    }

    std::printf("load average before: %s\n", loadAverage().constData());
    QMap<Start, QList<QList<qint64>>> times;
    // Processor milliseconds up to the title: the main thread's, and those of every process together.
    QMap<Start, QList<QList<qint64>>> mainThreadCpu;
    QMap<Start, QList<QList<qint64>>> treeCpu;
    for (Start kind : kinds) {
        times[kind] = QList<QList<qint64>>(programs.size());
        mainThreadCpu[kind] = QList<QList<qint64>>(programs.size());
        treeCpu[kind] = QList<QList<qint64>>(programs.size());
    }
    int serial = 0;
    int uncleanEnds = 0;
    for (int run = -1; run < runs; ++run) {  // the first run warms up (disk caches, the daily folders)
        for (Start kind : kinds) {
            std::printf("%s %d:", kind == Start::Daily ? "daily" : "first", run + 1);
            // The order turns with the run, so that no program always follows the same one.
            for (qsizetype i = 0; i < programs.size(); ++i) {
                const qsizetype p = (i + qMax(run, 0)) % programs.size();
                const Program& program = programs[p];
                QTemporaryDir fresh(everything.path() + QStringLiteral("/first-XXXXXX"));
                const Home home = kind == Start::Daily ? dailyHomes[p] : Home{fresh.path()};
                const QByteArray token = "[QGTITLE" + QByteArray::number(++serial) + "]";
                const QString page = server.baseUrl() + QStringLiteral("/start-%1.html").arg(serial);
                if (program.isQuillgate) {
                    setQuillgateSettings(home, server.baseUrl(), page);
                }
                const Outcome outcome = startOnce(watch, program, home, page, token);
                if (outcome.ms < 0) {
                    std::fprintf(stderr, "\n%s did not show its page's title\n", qPrintable(program.label));
                    return 1;
                }
                uncleanEnds += outcome.endedByClose ? 0 : 1;
                if (run >= 0) {
                    times[kind][p].append(outcome.ms);
                    mainThreadCpu[kind][p].append(qRound64(outcome.mainThreadCpuMs));
                    treeCpu[kind][p].append(qRound64(outcome.treeCpuMs));
                }
                std::printf(" %s %lld ms%s", qPrintable(program.label), static_cast<long long>(outcome.ms),
                            outcome.endedByClose ? "" : " (did not end on close)");
            }
            std::printf("%s\n", run < 0 ? " (warm-up, not counted)" : "");
            std::fflush(stdout);
        }
    }
    std::printf("load average after: %s\n", loadAverage().constData());
    if (uncleanEnds > 0) {
        std::printf("%d starts did not end when their window closed and were terminated\n", uncleanEnds);
    }

    std::printf(
        "\nLaunch to the first page's title on the window, median of %d%s (rounds: the median of each "
        "round's own ratio to the bare view):\n\n",
        runs,
        cookieLines > 0
            ? qPrintable(QStringLiteral(", quillgate's daily folders with %1 cookie lines").arg(cookieLines))
            : "");
    QStringList header{QStringLiteral("Start")};
    for (const Program& program : programs) {
        header << program.label;
    }
    std::printf("| %s |\n|%s\n", qPrintable(header.join(QStringLiteral(" | "))),
                qPrintable(QStringLiteral("---|").repeated(header.size())));
    for (Start kind : kinds) {
        const qint64 bare = median(times[kind][1]);
        QStringList row{kind == Start::Daily ? QStringLiteral("daily start (profile used before)")
                                             : QStringLiteral("first start (new profile)")};
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const qint64 m = median(times[kind][p]);
            QString cell = thousands(m) + QStringLiteral(" ms");
            if (p != 1) {
                // Each round's own ratio as well: a slow spell of the machine moves both starts of a round.
                QList<double> ratios;
                for (qsizetype round = 0; round < times[kind][p].size(); ++round) {
                    ratios.append(static_cast<double>(times[kind][p][round]) /
                                  static_cast<double>(times[kind][1][round]));
                }
                std::sort(ratios.begin(), ratios.end());
                cell += QStringLiteral(", %1× (rounds %2×)")
                            .arg(static_cast<double>(m) / static_cast<double>(bare), 0, 'f', 2)
                            .arg(ratios.value(ratios.size() / 2), 0, 'f', 2);
            }
            row << cell;
        }
        std::printf("| %s |\n", qPrintable(row.join(QStringLiteral(" | "))));
    }

    std::printf("\nProcessor time up to the title (main thread / all processes), median of %d:\n\n", runs);
    std::printf("| %s |\n|%s\n", qPrintable(header.join(QStringLiteral(" | "))),
                qPrintable(QStringLiteral("---|").repeated(header.size())));
    for (Start kind : kinds) {
        QStringList row{kind == Start::Daily ? QStringLiteral("daily start") : QStringLiteral("first start")};
        for (qsizetype p = 0; p < programs.size(); ++p) {
            row << QStringLiteral("%1 / %2 ms")
                       .arg(thousands(median(mainThreadCpu[kind][p])), thousands(median(treeCpu[kind][p])));
        }
        std::printf("| %s |\n", qPrintable(row.join(QStringLiteral(" | "))));
    }
    return 0;
}
