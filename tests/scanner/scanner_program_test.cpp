// The real domain-scanner program: started as a user starts it, driven with the mouse on the X display,
// and closed from its title bar while a scan waits for a registrar that never answers.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include "local_http_server.h"
#include "temp_home.h"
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
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(DOMAIN_SCANNER_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const unsigned long window = qg::testing::waitForWindow(QStringLiteral("域名批量扫描-Quillgate"), 30000);
    ASSERT_NE(window, 0UL);
    ASSERT_TRUE(waitUntilViewable(window, 30000));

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

}  // namespace
