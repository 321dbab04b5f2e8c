// Both programs start as a user starts them, show their window under its title, and end with code 0 when
// the window is closed from its title bar.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include "favorites/favorites_store.h"
#include "platform/app_paths.h"
#include "temp_home.h"
#include "test_files.h"
#include "x11_windows.h"

namespace {

struct ProgramCase {
    const char* binary;
    const char* title;
};

class ProgramWindowTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramWindowTest, ShowsItsWindowAndClosesWithCodeZero) {
    qg::testing::TempHome home;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromUtf8(GetParam().binary), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    const unsigned long window = qg::testing::waitForWindow(QString::fromUtf8(GetParam().title), 30000);
    ASSERT_NE(window, 0UL) << "no window titled " << GetParam().title;
    // The task bar and the window switcher show the program's own picture (quillgate puts it on once its
    // first page is on its way).
    const QList<QSize> icons = qg::testing::waitForWindowIconSizes(window, 30000);
    EXPECT_TRUE(icons.contains(QSize(48, 48)) && icons.contains(QSize(16, 16)))
        << icons.size() << " pictures in _NET_WM_ICON";
    ASSERT_TRUE(qg::testing::requestClose(window));

    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramWindowTest,
                         ::testing::Values(ProgramCase{QUILLGATE_BINARY, "- Quillgate"},
                                           ProgramCase{DOMAIN_SCANNER_BINARY, "域名批量扫描-Quillgate"}));

// Runs quillgate until a window whose title contains title shows, then closes it from the title bar; returns
// its exit code (-1 when no such window showed or it did not end).
int runQuillgateOnce(const QString& title = QStringLiteral("- Quillgate")) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromUtf8(QUILLGATE_BINARY), {});
    if (!program.waitForStarted(10000)) {
        return -1;
    }
    const unsigned long window = qg::testing::waitForWindow(title, 60000);
    if (window == 0 || !qg::testing::requestClose(window) || !program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

TEST(QuillgateProgramTest, FirstStartInstallsItsFoldersAndTheFavoritesSurviveRuns) {
    qg::testing::TempHome home;
    ASSERT_EQ(runQuillgateOnce(), 0);
    const QString databasePath = qg::platform::programPath(QStringLiteral("Data/Favorites.mdb"));
    for (const char* path : {"Data/Cook", "Module", "system.ini", "Data/Favorites.mdb"}) {
        EXPECT_TRUE(QFileInfo::exists(qg::platform::programPath(QString::fromLatin1(path)))) << path;
    }

    {
        qg::favorites::FavoritesStore store;
        ASSERT_TRUE(store.openDatabase(databasePath));
        ASSERT_TRUE(store.addCategory(QStringLiteral("新闻")));
        ASSERT_TRUE(store.addLink(QStringLiteral("新闻"), QStringLiteral("本地页"),
                                  QStringLiteral("http://127.0.0.1/")));
        store.close();
    }

    // A second run opens the database at start-up and compacts it at the end: the link is still there and
    // no temporary file of the compaction is left beside it.
    ASSERT_EQ(runQuillgateOnce(), 0);
    qg::favorites::FavoritesStore store;
    ASSERT_TRUE(store.openDatabase(databasePath));
    ASSERT_EQ(store.listLinks(QStringLiteral("新闻")).size(), 1);
    EXPECT_EQ(store.listLinks(QStringLiteral("新闻")).constFirst().name, QStringLiteral("本地页"));
    EXPECT_EQ(QDir(qg::platform::programPath(QStringLiteral("Data")))
                  .entryList({QStringLiteral("*compact*")}, QDir::Files),
              QStringList());
}

// The first page is requested before the window is built: "禁止弹窗" holds for it all the same, so a pop-up
// it opens by itself gets null, and its title says so.
TEST(QuillgateProgramTest, TheFirstPageCannotOpenAPopUpByItself) {
    qg::testing::TempHome home;
    const QString pages = home.root() + QStringLiteral("/pages");
    ASSERT_TRUE(QDir().mkpath(pages));
    qg::testing::putFileBytes(pages + QStringLiteral("/popup.html"), "<!doctype html><title>pop-up</title>");
    qg::testing::putFileBytes(
        pages + QStringLiteral("/home.html"),
        "<!doctype html><title>home</title><script>"
        "document.title = window.open('popup.html') ? 'pop-up opened' : 'pop-up refused';"
        "</script>");
    home.setSetting(QStringLiteral("quillgate.conf"), QStringLiteral("browser/home_page"),
                    QUrl::fromLocalFile(pages + QStringLiteral("/home.html")).toString());
    EXPECT_EQ(runQuillgateOnce(QStringLiteral("pop-up refused")), 0)
        << "no window titled \"pop-up refused\" that closed with code 0";
}

// The colour picker is a window of its own without an owner: it must not keep the program running once the
// main window has closed.
TEST(QuillgateProgramTest, EndsWhenTheMainWindowClosesWhileThePickerIsOpen) {
    qg::testing::TempHome home;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromUtf8(QUILLGATE_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const unsigned long window = qg::testing::waitForWindow(QStringLiteral("- Quillgate"), 30000);
    ASSERT_NE(window, 0UL);

    // The hot keys are taken a moment after the window shows: press until the picker answers.
    unsigned long picker = 0;
    for (int attempt = 0; attempt < 30 && picker == 0; ++attempt) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+f")}),
            0);
        picker = qg::testing::waitForWindow(QStringLiteral("屏幕取色截图工具"), 1000);
    }
    ASSERT_NE(picker, 0UL);
    ASSERT_TRUE(qg::testing::requestClose(window));

    const bool finished = program.waitForFinished(30000);
    if (!finished) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(finished) << "the program still ran with only the picker window left";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
