// The real domain-scanner program: started as a user starts it, driven with the mouse on the X display,
// and closed from its title bar while a scan waits for a registrar that never answers; killed in the
// middle of a scan, after which the scan goes on where its record ends.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QThread>

#include "local_http_server.h"
#include "scanned_registrar.h"
#include "scanner/name_list_edit.h"
#include "scanner/result_export.h"
#include "scanner/result_list_model.h"
#include "scanner/scan_journal.h"
#include "scanner/scanner_window.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "wait_for.h"
#include "x11_windows.h"

// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using qg::testing::HttpReply;
using qg::testing::LocalHttpServer;
using qg::testing::RecordedRequest;

// A left click at a point of the window's client area, as the mouse gives it.
void click(unsigned long window, int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 20);
    // A round trip: the server has queued the click for the program before the next one is made. The
    // program takes its input in that order.
    XSync(display, False);
    XCloseDisplay(display);
}

// Waits until the window is mapped: its name is set before it is shown, and a click before that is lost.
bool waitUntilViewable(unsigned long window, int timeoutMs) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    bool viewable = false;
    do {
        XWindowAttributes attributes{};
        viewable =
            XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        if (!viewable) {
            QThread::msleep(20);
        }
    } while (!viewable && !deadline.hasExpired());
    XCloseDisplay(display);
    return viewable;
}

// Starts the program and waits until its window can take clicks.
void startScannerWindow(QProcess& program, unsigned long& window) {
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(DOMAIN_SCANNER_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    window = qg::testing::waitForWindow(QStringLiteral("域名批量扫描-Quillgate"), 30000);
    ASSERT_NE(window, 0UL);
    ASSERT_TRUE(waitUntilViewable(window, 30000));
}

TEST(ScannerProgramTest, ClosingTheWindowDuringAScanEndsTheProgramWithCodeZero) {
    qg::testing::TempHome home;
    LocalHttpServer registrar;
    ASSERT_TRUE(registrar.start());
    registrar.setFallback([](const RecordedRequest&) {
        HttpReply hang;
        hang.hang = true;
        return hang;
    });
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"),
                    registrar.hostAndPort());

    QProcess program;
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(startScannerWindow(program, window));

    click(window, 16 + 8, 52 + 10);     // character "a"
    click(window, 120 + 8, 248 + 8);    // "1位"
    click(window, 201 + 8, 12 + 10);    // "com"
    click(window, 20 + 32, 216 + 12);   // "生成域名"
    click(window, 224 + 32, 416 + 12);  // "开始"
    ASSERT_TRUE(registrar.waitForRequests(1, 10000)) << "the scan sent no request";
    EXPECT_EQ(registrar.requests().first().target,
              QByteArray(
                  "/domain/search.php?checkAvail2=1&domainToCheck=a&tld%5B%5D=com&image12.x=6&image12.y=13"));

    ASSERT_TRUE(qg::testing::requestClose(window));
    ASSERT_TRUE(program.waitForFinished(15000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// kill -9 in the middle of a scan of four requests at once; the next start goes on from the record the
// program left, and the CSV of the results holds every name exactly once.
TEST(ScannerProgramTest, AScanKilledInTheMiddleGoesOnAndListsEveryNameOnce) {
    qg::testing::TempHome home;
    LocalHttpServer registrar;
    ASSERT_TRUE(registrar.start());
    registrar.setFallback([](const RecordedRequest& request) {
        HttpReply reply = qg::testing::registrarPage(qg::testing::askedName(request.target));
        reply.delayMs = 3;
        return reply;
    });
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"),
                    registrar.hostAndPort());
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("query/parallel"),
                    QStringLiteral("4"));

    QProcess program;
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(startScannerWindow(program, window));
    click(window, 20 + 32, 182 + 12);   // character "全选": 37 characters
    click(window, 120 + 8, 271 + 8);    // "2位": 1,369 names
    click(window, 201 + 8, 12 + 10);    // "com"
    click(window, 20 + 32, 216 + 12);   // "生成域名"
    click(window, 224 + 32, 416 + 12);  // "开始"

    const QString folder = home.dataHome() + QStringLiteral("/quillgate/scanner");
    ASSERT_TRUE(qg::testing::waitFor(
        [&folder] {
            const std::optional<qg::scanner::SavedScan> saved = qg::scanner::ScanJournal::read(folder);
            return saved && saved->answeredUpTo > 0;
        },
        30000))
        << "the scan left no record";
    program.kill();
    ASSERT_TRUE(program.waitForFinished(15000));
    const std::optional<qg::scanner::SavedScan> saved = qg::scanner::ScanJournal::read(folder);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->lineCount, 37 * 37);
    ASSERT_LT(saved->answeredUpTo, 37 * 37) << "the scan ended before it was killed";
    const qsizetype askedBefore = registrar.requests().size();

    qg::testing::ScriptedDialogs dialogs;
    dialogs.messageAnswers.enqueue(qg::platform::MessageAnswer::Yes);
    qg::scanner::ScannerWindow resumed(dialogs);
    resumed.offerToResume();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first().text,
              QStringLiteral("上次扫描在第 %1 / 1369 行中断，是否继续？").arg(saved->answeredUpTo + 1));
    ASSERT_TRUE(qg::testing::waitFor([&resumed] { return !resumed.scanControl().isRunning(); }, 120000));
    // Asked again: at most the names that were under way or answered after the last record.
    EXPECT_LE(registrar.requests().size() - askedBefore, 37 * 37 - saved->answeredUpTo + 16 * 4);

    const QList<QByteArray> lines = qg::scanner::rowsAsCsv(resumed.results()->rows()).split('\n');
    QHash<QString, int> times;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).trimmed().split(',');
        if (cells.size() >= 2) {
            ++times[QString::fromUtf8(cells.at(1))];
        }
    }
    const QString characters = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-");
    int once = 0;
    for (const QChar first : characters) {
        for (const QChar second : characters) {
            const QString domain = QString(first) + second + QStringLiteral(".com");
            EXPECT_EQ(times.value(domain), 1) << domain.toStdString();
            once += times.value(domain) == 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(once, 37 * 37);
    EXPECT_EQ(times.size(), 37 * 37);
    EXPECT_FALSE(qg::scanner::ScanJournal::read(folder)) << "a finished scan leaves no record";
}

}  // namespace
