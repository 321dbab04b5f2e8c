// Logic of the browser basics without windows: the pop-up tally.
#include <gtest/gtest.h>

#include "shell/popup_tally.h"

namespace qg::shell {
namespace {

// ---- Pop-up tally ---------------------------------------------------------------------------------------

TEST(PopupTally, CountsPerPageAndStartsAgainWithEachLoad) {
    PopupTally tally;
    const int a = 0;
    const int b = 0;
    EXPECT_EQ(tally.block(&a), 1);
    EXPECT_EQ(tally.block(&a), 2);
    EXPECT_EQ(tally.block(&b), 1);
    tally.pageLoadStarted(&a);
    EXPECT_EQ(tally.count(&a), 0);
    EXPECT_EQ(tally.count(&b), 1);
    EXPECT_EQ(tally.block(&a), 1);
    EXPECT_TRUE(PopupTally::statusText(20).contains(QStringLiteral("20")));
}

}  // namespace
}  // namespace qg::shell
