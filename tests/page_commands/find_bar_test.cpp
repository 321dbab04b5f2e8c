// The find bar on the fake page: counts, steps forward and back, no match, clearing and Esc.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "fake_page.h"
#include "page_commands/find_bar.h"

namespace qg::page_commands {
namespace {

using qg::testing::FakePage;

TEST(FindBar, CountsAndStepsThroughTheMatchesAndEscapeClearsThemAndHides) {
    // matchCounts gives the fake's match count for each searched word.
    FakePage page;
    page.matchCounts = {{"apple", 3}};
    FindBar bar(nullptr);
    bar.openOn(&page);
    EXPECT_TRUE(bar.isVisible());

    QTest::keyClicks(bar.field(), QStringLiteral("apple"));
    // Typing starts the search at once, on the first of three matches.
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("1/3"));
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("2/3"));
    // Shift+Return steps back: from 2 to 1, then round to 3.
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("3/3"));  // round the start
    // "applex" has no entry in matchCounts, so there is no match.
    QTest::keyClick(bar.field(), Qt::Key_X);
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("无匹配"));
    bar.field()->clear();
    // Emptying the field clears the label and sends "find clear" to the page.
    QTest::keyClick(bar.field(), Qt::Key_A);
    QTest::keyClick(bar.field(), Qt::Key_Backspace);
    EXPECT_EQ(bar.countLabel()->text(), QString());
    EXPECT_EQ(page.actions.last(), QStringLiteral("find clear"));

    QTest::keyClicks(bar.field(), QStringLiteral("apple"));
    page.actions.clear();
    // Escape clears the highlights, hides the bar and gives focus back to the page.
    QTest::keyClick(bar.field(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(page.actions, QStringList({"find clear", "focus"}));
}

TEST(FindBar, OpeningOnAnotherPageClearsTheFirstAndSearchesTheSameWordsThere) {
    FakePage first;
    FakePage second;
    first.matchCounts = {{"pear", 1}};
    second.matchCounts = {{"pear", 2}};
    FindBar bar(nullptr);
    QSignalSpy searched(&bar, &FindBar::searched);
    bar.openOn(&first);
    QTest::keyClicks(bar.field(), QStringLiteral("pear"));
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("1/1"));

    // Reopening on another page clears the first page's matches and searches the same word on the
    // second; searched reports the current match and the total (1 of 2).
    bar.openOn(&second);
    EXPECT_EQ(first.actions.last(), QStringLiteral("find clear"));
    EXPECT_EQ(second.actions, QStringList({"find pear"}));
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("1/2"));
    ASSERT_FALSE(searched.isEmpty());
    EXPECT_EQ(searched.last(), QVariantList({1, 2}));
}

TEST(FindBar, APageThatIsGoneIsNotSearched) {
    auto page = std::make_unique<FakePage>();
    FindBar bar(nullptr);
    bar.openOn(page.get());
    // The page is destroyed while the bar is still open on it; typing and closing afterwards must
    // not reach it, and the label stays empty.
    page.reset();
    QTest::keyClicks(bar.field(), QStringLiteral("apple"));
    bar.closeBar();
    EXPECT_EQ(bar.countLabel()->text(), QString());
}

}  // namespace
}  // namespace qg::page_commands
