// Addresses from the desktop: a start with addresses while quillgate runs hands them to the running window
// and ends with code 0; the running window shows them in a new tab.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "temp_home.h"
#include "test_files.h"
#include "x11_windows.h"

namespace {

void writePage(const QString& path, const char* title) {
    qg::testing::putFileBytes(path, QByteArray("<!doctype html><html><head><meta charset=\"utf-8\"><title>") +
                                        title + "</title></head><body>" + title + "</body></html>");
}

class RunningQuillgate {
public:
    explicit RunningQuillgate(const QStringList& arguments, const QString& workingFolder = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.setWorkingDirectory(workingFolder);
        process_.start(QString::fromUtf8(QUILLGATE_BINARY), arguments);
    }
    ~RunningQuillgate() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// The windows are closed below with two tabs open: the user said before not to be asked about that.
void skipCloseQuestion(const qg::testing::TempHome& home) {
    const QString data = home.dataHome() + QStringLiteral("/quillgate/Data");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile mark(data + QStringLiteral("/close-without-asking"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
}

TEST(AddressHandOverTest, ASecondStartHandsItsAddressesToTheRunningWindowAndEndsWithCodeZero) {
    qg::testing::TempHome home;
    const QString pages = home.root() + QStringLiteral("/pages");
    ASSERT_TRUE(QDir().mkpath(pages));
    writePage(pages + QStringLiteral("/start.html"), "起始页 start");
    writePage(pages + QStringLiteral("/交来的.html"), "交来的页 handed");
    home.setSetting(QStringLiteral("quillgate.conf"), QStringLiteral("browser/home_page"),
                    QUrl::fromLocalFile(pages + QStringLiteral("/start.html")).toString());

    skipCloseQuestion(home);
    RunningQuillgate first({});
    ASSERT_TRUE(first.process().waitForStarted(10000));
    const unsigned long window = qg::testing::waitForWindow(QStringLiteral("起始页 start"), 60000);
    ASSERT_NE(window, 0UL) << "the first start shows its home page";

    // Given as a desktop passes a file: a path relative to the second start's own working folder.
    RunningQuillgate second({QStringLiteral("交来的.html")}, pages);
    ASSERT_TRUE(second.process().waitForFinished(30000)) << "the second start ends by itself";
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);

    // The first window now shows the handed page's title: its new tab is the selected one.
    EXPECT_EQ(qg::testing::waitForWindow(QStringLiteral("交来的页 handed"), 60000), window);

    ASSERT_TRUE(qg::testing::requestClose(window));
    ASSERT_TRUE(first.process().waitForFinished(30000));
    EXPECT_EQ(first.process().exitCode(), 0);
}

TEST(AddressHandOverTest, AFirstStartWithAddressesOpensThemBesideTheHomePage) {
    qg::testing::TempHome home;
    const QString pages = home.root() + QStringLiteral("/pages");
    ASSERT_TRUE(QDir().mkpath(pages));
    writePage(pages + QStringLiteral("/given.html"), "给定页 given");

    skipCloseQuestion(home);
    // Without a home page the lone blank tab takes the address; an option is named and left out.
    RunningQuillgate first({QStringLiteral("--unknown"), pages + QStringLiteral("/given.html")});
    ASSERT_TRUE(first.process().waitForStarted(10000));
    const unsigned long window = qg::testing::waitForWindow(QStringLiteral("给定页 given"), 60000);
    ASSERT_NE(window, 0UL);
    ASSERT_TRUE(qg::testing::requestClose(window));
    ASSERT_TRUE(first.process().waitForFinished(30000));
    EXPECT_EQ(first.process().exitCode(), 0);
}

}  // namespace
