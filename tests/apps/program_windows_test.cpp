// Both programs start as a user starts them, show their window under its title, and end with code 0 when
// the window is closed from its title bar.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "temp_home.h"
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
    ASSERT_TRUE(qg::testing::requestClose(window));

    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramWindowTest,
                         ::testing::Values(ProgramCase{QUILLGATE_BINARY, "- Quillgate"},
                                           ProgramCase{DOMAIN_SCANNER_BINARY, "域名批量扫描-Quillgate"}));

}  // namespace
