// The crash-proof session end to end: a killed run's tabs are offered at the next start and load again; a
// clean exit leaves nothing to offer; a declined offer is replaced by the new run's tabs.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "session/session_file.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"

namespace qg::session {
namespace {

using shell::testing::ShellWindowTest;

class SessionRestoreTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/a.html", QStringLiteral("Page A"), "<p>A</p>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
        servePage("/c.html", QStringLiteral("Page C"), "<p>C</p>");
        setHomePage(url("/a.html"));
    }

    static QStringList sessionOnDisk() { return readLeftBehindSession(sessionFilePath()); }
    QStringList loadedAddresses() const {
        QStringList addresses;
        for (int i = 0; i < tabCount(); ++i) {
            addresses.append(browser(i)->url().toString());
        }
        return addresses;
    }
};

TEST_F(SessionRestoreTest, AKilledRunsTabsAreOfferedAndLoadAgain) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromUtf8(QUILLGATE_BINARY), {url("/b.html"), url("/c.html")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QStringList expected = {url("/a.html"), url("/b.html"), url("/c.html")};
    // Spinning here also serves the program's pages.
    EXPECT_TRUE(waitFor([&] { return sessionOnDisk() == expected; }, 60000))
        << sessionOnDisk().join(' ').toStdString();
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    ASSERT_EQ(sessionOnDisk(), expected);

    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Yes);
    openWindow();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).text.contains(QStringLiteral(" 3 ")));
    EXPECT_EQ(dialogs.messages.at(0).buttons, platform::MessageButtons::YesNo);
    ASSERT_EQ(tabCount(), 4);  // the home page, then the three
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(waitForLoad(browser(i), expected.at(i - 1)));
    }
    // Each restored tab is captioned with its own page's title.
    EXPECT_TRUE(waitFor([&] {
        return captions() == QStringList({"Page A...", "Page A...", "Page B...", "Page C..."});
    })) << captions().join(' ').toStdString();
    // The new run keeps its own four from now on; a clean end leaves nothing.
    EXPECT_TRUE(waitFor([&] { return sessionOnDisk().size() == 4; }));
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Ok);  // 关闭 4 个网页？
    window->close();
    EXPECT_FALSE(QFile::exists(sessionFilePath()));
}

TEST_F(SessionRestoreTest, ACleanExitLeavesNothingToOffer) {
    openWindow();
    ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    window->openInNewTab(url("/b.html"));
    EXPECT_TRUE(waitFor([&] { return sessionOnDisk() == QStringList({url("/a.html"), url("/b.html")}); }));
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Ok);  // 关闭 2 个网页？
    window->close();
    EXPECT_FALSE(QFile::exists(sessionFilePath()));
    features.reset();
    window.reset();

    // No question may come: the scripted dialogs fail the test on one.
    dialogs.messages.clear();
    openWindow();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(tabCount(), 1);
}

TEST_F(SessionRestoreTest, ADeclinedOfferOpensNothingAndTheFileTakesTheNewTabs) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sessionFilePath()).absolutePath()));
    ASSERT_TRUE(writeSession(sessionFilePath(), {url("/b.html"), url("/c.html")}));
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::No);
    openWindow();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(tabCount(), 1);
    EXPECT_TRUE(waitFor([&] { return sessionOnDisk() == QStringList({url("/a.html")}); }));
}

// Escapes and spaces of every kind in an address: the restored tab loads it as it was, and the new run's file
// holds it as it was.
TEST_F(SessionRestoreTest, AddressesComeBackExactly) {
    servePage("/a%20%20b.html", QStringLiteral("Spaces"), "<p>spaces</p>");
    const QString address = url("/a%20%20b.html") + QStringLiteral("?q=%E3%80%80x%C2%A0y&r=a%20%20b");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sessionFilePath()).absolutePath()));
    ASSERT_TRUE(writeSession(sessionFilePath(), {address}));
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Yes);
    openWindow();
    ASSERT_EQ(tabCount(), 2);
    EXPECT_TRUE(waitFor([&] {
        return browser(1)->url().toEncoded() == address.toLatin1() && browser(1)->title() == "Spaces";
    })) << browser(1)->url().toEncoded().toStdString();
    EXPECT_TRUE(waitFor([&] {
        return sessionOnDisk() == QStringList({url("/a.html"), address});
    })) << sessionOnDisk().join(' ').toStdString();
}

}  // namespace
}  // namespace qg::session
