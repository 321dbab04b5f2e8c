// Start-up time of quillgate as a user sees it: from launch until the first page's title is on the window,
// side by side with a program that only shows one QWebEngineView and, when installed, Falkon (a browser on
// the same web engine), all on the same loopback page. The programs take turns in one run, after one
// warm-up run each; the figure is the median of 7 runs (an argument sets another number).
//
//   bench_shell_startup [runs] [--cookies N]
//
// --cookies N gives quillgate a shared cookie jar of N lines (a user of domain-scanner collects many).
// Each run's page has a title of its own, so that a window still showing an earlier title never counts.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "local_http_server.h"
#include "platform/app_paths.h"
#include "temp_home.h"

// Last: Xlib defines names (Bool, Status) that Qt's headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using qg::testing::LocalHttpServer;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

bool windowNameContains(Display* display, Window window, const QByteArray& token) {
    char* name = nullptr;
    bool found = false;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        found = QByteArray(name).contains(token);
        XFree(name);
    }
    if (!found) {
        XTextProperty property{};
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        if (XGetTextProperty(display, window, &property, netName) != 0 && property.value != nullptr) {
            found = QByteArray(reinterpret_cast<const char*>(property.value), int(property.nitems))
                        .contains(token);
            XFree(property.value);
        }
    }
    if (found) {
        return true;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return false;
    }
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = windowNameContains(display, children[i], token);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

struct Program {
    QString label;
    QString binary;
    QStringList arguments;  // "%PAGE%" stands for the page's address
    bool usesHomePage = false;
    // Set for this program only; the web engine refuses to start as root with its sandbox.
    QStringList environment;
};

// Milliseconds from launch to a window showing the token, or -1 when none did within 60 s.
qint64 timeToTitle(Display* display, const Program& program, const QString& page, const QByteArray& token) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : program.environment) {
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    process.setProcessEnvironment(environment);
    QStringList arguments = program.arguments;
    arguments.replaceInStrings(QStringLiteral("%PAGE%"), page);
    QElapsedTimer clock;
    clock.start();
    process.start(program.binary, arguments);
    qint64 elapsed = -1;
    while (clock.elapsed() < 60000) {
        QEventLoop loop;  // the local server answers meanwhile
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
        if (windowNameContains(display, DefaultRootWindow(display), token)) {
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

// A jar of lines cookies for as many sites, none of them the benchmark's page.
void writeCookieJar(int lines) {
    QFile jar(qg::platform::sharedCookieJarPath());
    QDir().mkpath(qg::platform::programFolder());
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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    int cookieLines = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--cookies" && i + 1 < argc) {
            cookieLines = QByteArray(argv[++i]).toInt();
        } else {
            runs = qMax(1, QByteArray(argv[i]).toInt());
        }
    }
    // Windows come and go while the tree is walked: a vanished one is simply not a match.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "no X display (run under scripts/with-display.sh)\n");
        return 1;
    }
    qg::testing::TempHome home;
    LocalHttpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no local server\n");
        return 1;
    }
    server.setFallback([](const qg::testing::RecordedRequest& request) {
        // /page-<token>.html: a small page titled with its token.
        const QByteArray token = request.path().mid(6).chopped(5);
        return LocalHttpServer::html("<!DOCTYPE html><title>" + token + "</title><p>start-up page " + token);
    });
    home.setSetting("quillgate.conf", "site/maker", server.baseUrl());
    if (cookieLines > 0) {
        writeCookieJar(cookieLines);
    }

    QList<Program> programs = {
        {QStringLiteral("quillgate"), QStringLiteral(QUILLGATE_BINARY), {}, true},
        {QStringLiteral("bare view"), QStringLiteral(MINIMAL_BROWSER_BINARY), {QStringLiteral("%PAGE%")}},
    };
    const QString falkon = QStandardPaths::findExecutable(QStringLiteral("falkon"));
    if (!falkon.isEmpty()) {
        programs.append({QStringLiteral("falkon"),
                         falkon,
                         {QStringLiteral("%PAGE%")},
                         false,
                         {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")}});
    }

    QList<QList<qint64>> times(programs.size());
    int serial = 0;
    for (int run = -1; run < runs; ++run) {  // run -1 warms up every program (disk caches, profile folders)
        std::printf("run %d:", run + 1);
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const QByteArray token = "QGSTART" + QByteArray::number(++serial);
            const QString page =
                server.baseUrl() + QStringLiteral("/page-%1.html").arg(QString::fromLatin1(token));
            if (programs[p].usesHomePage) {
                home.setSetting("quillgate.conf", "browser/home_page", page);
            }
            const qint64 ms = timeToTitle(display.get(), programs[p], page, token);
            if (ms < 0) {
                std::fprintf(stderr, "\n%s did not show its page's title\n", qPrintable(programs[p].label));
                return 1;
            }
            if (run >= 0) {
                times[p].append(ms);
            }
            std::printf(" %s %lld ms", qPrintable(programs[p].label), static_cast<long long>(ms));
        }
        std::printf("%s\n", run < 0 ? " (warm-up, not counted)" : "");
        std::fflush(stdout);
    }
    const qint64 bare = median(times[1]);
    std::printf("launch to the first page's title on the window, median of %d%s:\n", runs,
                cookieLines > 0
                    ? qPrintable(QStringLiteral(", quillgate with %1 cookie lines").arg(cookieLines))
                    : "");
    for (qsizetype p = 0; p < programs.size(); ++p) {
        const qint64 m = median(times[p]);
        std::printf("  %-10s %6lld ms  %.2fx the bare view\n", qPrintable(programs[p].label),
                    static_cast<long long>(m), static_cast<double>(m) / bare);
    }
    return 0;
}
