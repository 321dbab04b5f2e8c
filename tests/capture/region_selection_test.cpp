// The rectangular screenshot's mouse and key handling, driven event by event without a window.
#include <gtest/gtest.h>

#include "capture/region_selection.h"
#include "print_values.h"

namespace {

using namespace qg::capture;

// The selection covers the whole 1024x768 screen at (0, 0). A failed ASSERT inside select()
// returns only from select(), not from the test that calls it.
class RegionSelectionTest : public ::testing::Test {
protected:
    // The selection 40, 60 to 100, 100 made by a drag from its bottom-right corner.
    void select() {
        selection.leftDown({100, 100});
        selection.mouseMove({70, 80});
        selection.mouseMove({40, 60});
        selection.leftUp({40, 60});
        ASSERT_TRUE(selection.selectionMade());
        // Dragging up and left from (100, 100) to (40, 60) is normalised on release, so left/top
        // are 40, 60 and right/bottom are 100, 100.
        ASSERT_EQ(selection.edges(), (Edges{40, 60, 100, 100}));
    }

    RegionSelection selection{QRect(0, 0, 1024, 768)};
};

TEST_F(RegionSelectionTest, ADragSelectsAndNormalisesOnRelease) {
    EXPECT_EQ(selection.phase(), SelectionPhase::Idle);
    EXPECT_FALSE(selection.showsFrame());
    selection.leftDown({100, 100});
    EXPECT_EQ(selection.phase(), SelectionPhase::Selecting);
    selection.mouseMove({40, 60});
    // While the button is held the rubber band keeps the press point as its left/top.
    EXPECT_EQ(selection.edges(), (Edges{100, 100, 40, 60}));
    EXPECT_EQ(infoBoxLines(selection.edges(), {40, 60})[1], QStringLiteral("(40,60)"));
    EXPECT_EQ(infoBoxLines(selection.edges(), {40, 60})[3], QStringLiteral("(61,41)"));
    selection.leftUp({40, 60});
    EXPECT_EQ(selection.phase(), SelectionPhase::Selected);
    EXPECT_EQ(selection.edges(), (Edges{40, 60, 100, 100}));
    // The release point is the top-left corner now.
    EXPECT_EQ(selection.cursor(), Qt::SizeFDiagCursor);
}

TEST_F(RegionSelectionTest, AClickWithoutMovementMakesNoSelection) {
    selection.leftDown({300, 200});
    selection.leftUp({300, 200});
    EXPECT_FALSE(selection.selectionMade());
    // A press and release at the same point falls back to Idle with no frame.
    EXPECT_EQ(selection.phase(), SelectionPhase::Idle);
    EXPECT_FALSE(selection.showsFrame());
}

struct DragCase {
    const char* name;
    QPoint press;
    QPoint release;
    Edges expected;
};

class HandleDragTest : public RegionSelectionTest, public ::testing::WithParamInterface<DragCase> {};

// The pointer moves onto the handle before the press, as a hovering mouse would. The handle is
// then fixed until release, even though (70, 60) lies on the top edge.
TEST_P(HandleDragTest, LocksTheHandleUnderThePressForTheWholeDrag) {
    const DragCase& c = GetParam();
    select();
    selection.mouseMove(c.press);
    selection.leftDown(c.press);
    EXPECT_TRUE(selection.handleLocked());
    // Passing over other handles on the way changes nothing about which one is held.
    selection.mouseMove({70, 60});
    selection.mouseMove(c.release);
    selection.leftUp(c.release);
    EXPECT_FALSE(selection.handleLocked());
    EXPECT_EQ(selection.edges(), c.expected);
}

// BottomRight is pressed one pixel off the corner and still takes that handle. LeftPastRight drags
// the left edge to 150, past right 100, and the result is swapped to 100..150. MoveInside shifts
// everything by (10, 20): 40 to 50, 60 to 80, 100 to 110 and 100 to 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleDragTest,
    ::testing::Values(DragCase{"BottomRight", {101, 99}, {120, 130}, {40, 60, 120, 130}},
                      DragCase{"TopEdge", {55, 60}, {55, 20}, {40, 20, 100, 100}},
                      DragCase{"LeftPastRightIsNormalised", {40, 80}, {150, 90}, {100, 60, 150, 100}},
                      DragCase{"MoveInside", {50, 70}, {60, 90}, {50, 80, 110, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionSelectionTest, APressOutsideTheSelectionIsIgnored) {
    select();
    selection.mouseMove({500, 500});
    // Outside the selection no cursor shape is offered, the press does not count as held, and a
    // later move leaves the edges unchanged.
    EXPECT_EQ(selection.cursor(), std::nullopt);
    selection.leftDown({500, 500});
    EXPECT_FALSE(selection.buttonDown());
    selection.mouseMove({600, 600});
    EXPECT_EQ(selection.edges(), (Edges{40, 60, 100, 100}));
}

TEST_F(RegionSelectionTest, RightClickClearsASelectionThenCloses) {
    select();
    RegionSelection::Outcome first = selection.rightUp();
    EXPECT_FALSE(first.close);
    EXPECT_FALSE(selection.selectionMade());
    // A cleared selection reads as -1 on every edge.
    EXPECT_EQ(selection.edges(), (Edges{-1, -1, -1, -1}));
    RegionSelection::Outcome second = selection.rightUp();
    EXPECT_TRUE(second.close);
    EXPECT_FALSE(second.copy);
    EXPECT_FALSE(selection.copied());
}

TEST_F(RegionSelectionTest, ClearingWhileTheButtonIsHeldIsUndoneByTheRelease) {
    selection.leftDown({10, 10});
    selection.mouseMove({50, 50});
    // rightUp while the left button is held only marks a pending cancel. The following leftUp then
    // ends with no selection instead of finishing the drag.
    EXPECT_FALSE(selection.rightUp().close);  // the button was held: the overlay stays
    EXPECT_TRUE(selection.cancelPending());
    selection.mouseMove({80, 80});
    selection.leftUp({80, 80});
    EXPECT_FALSE(selection.cancelPending());
    EXPECT_FALSE(selection.selectionMade());
    EXPECT_EQ(selection.phase(), SelectionPhase::Idle);
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // When true, select() runs first so the key acts on the 40, 60, 100, 100 selection.
    bool withSelection;
    bool closes;
    // Whether selectionMade() is still true after the key.
    bool keepsSelection;
};

class KeyTest : public RegionSelectionTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, ActsAsItsMouseCounterpart) {
    const KeyCase& c = GetParam();
    if (c.withSelection) {
        select();
    }
    const RegionSelection::Outcome outcome = selection.key(c.key, c.modifiers, {0, 0});
    EXPECT_EQ(outcome.close, c.closes);
    EXPECT_EQ(selection.selectionMade(), c.keepsSelection);
}

// Esc clears first and closes only when idle. With Shift it does nothing. Enter copies and closes,
// leaving selectionMade() false. Delete and Enter do nothing when idle.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTest,
    ::testing::Values(
        KeyCase{"EscClearsASelection", Qt::Key_Escape, Qt::NoModifier, true, false, false},
        KeyCase{"EscClosesWhenIdle", Qt::Key_Escape, Qt::NoModifier, false, true, false},
        KeyCase{"ShiftEscDoesNothing", Qt::Key_Escape, Qt::ShiftModifier, true, false, true},
        KeyCase{"DeleteClearsASelection", Qt::Key_Delete, Qt::NoModifier, true, false, false},
        KeyCase{"DeleteWhenIdleDoesNothing", Qt::Key_Delete, Qt::NoModifier, false, false, false},
        KeyCase{"EnterCopiesAndCloses", Qt::Key_Return, Qt::NoModifier, true, true, false},
        KeyCase{"EnterWhenIdleDoesNothing", Qt::Key_Return, Qt::NoModifier, false, false, false},
        KeyCase{"ArrowKeepsTheSelection", Qt::Key_Left, Qt::NoModifier, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionSelectionTest, EnterCopiesTheNormalisedSelection) {
    select();
    // Key_Enter, from the keypad, is handled like Return. The copy is the normalised rectangle
    // with inclusive edges, 61x41 at (40, 60).
    const RegionSelection::Outcome outcome = selection.key(Qt::Key_Enter, Qt::NoModifier, {0, 0});
    EXPECT_EQ(outcome.copy, QRect(40, 60, 61, 41));
    EXPECT_TRUE(selection.copied());
}

TEST_F(RegionSelectionTest, ArrowKeysPastTheEdgeAreClampedInTheCopy) {
    select();
    for (int i = 0; i < 45; ++i) {
        selection.key(Qt::Key_Left, Qt::NoModifier, {0, 0});
    }
    selection.key(Qt::Key_Down, Qt::NoModifier, {0, 0});
    // 45 Left presses move the edges from 40..100 to -5..55, and one Down press moves 60..100 to
    // 61..101.
    EXPECT_EQ(selection.edges(), (Edges{-5, 61, 55, 101}));
    // Enter double-clicks at the top-left corner, which is off the screen but inside the selection.
    const RegionSelection::Outcome outcome = selection.key(Qt::Key_Return, Qt::NoModifier, {0, 0});
    EXPECT_TRUE(outcome.close);
    // The copy is clipped at the screen's left edge, so it runs from (0, 61) to (55, 101).
    EXPECT_EQ(outcome.copy, QRect(QPoint(0, 61), QPoint(55, 101)));
}

TEST_F(RegionSelectionTest, ASelectionMovedWhollyOffTheScreenCopiesNothing) {
    select();
    // After 101 Left presses the right edge is 100 - 101 = -1, so no column remains on the screen.
    for (int i = 0; i < 101; ++i) {
        selection.key(Qt::Key_Left, Qt::NoModifier, {0, 0});
    }
    const RegionSelection::Outcome outcome = selection.key(Qt::Key_Return, Qt::NoModifier, {0, 0});
    EXPECT_TRUE(outcome.close);
    EXPECT_FALSE(outcome.copy);
    EXPECT_FALSE(selection.copied());
}

struct DoubleClickCase {
    const char* name;
    QPoint point;
    bool copies;
};

class DoubleClickTest : public RegionSelectionTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, CopiesOnlyInsideTheSelection) {
    const DoubleClickCase& c = GetParam();
    select();
    const RegionSelection::Outcome outcome = selection.doubleClick(c.point);
    EXPECT_EQ(outcome.close, c.copies);
    EXPECT_EQ(outcome.copy.has_value(), c.copies);
    EXPECT_EQ(selection.selectionMade(), !c.copies);
}

// The frame's right/bottom are inclusive, so (100, 100) counts as inside and (101, 100) does not.
// A copying double-click closes and leaves selectionMade() false.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleClickTest,
                         ::testing::Values(DoubleClickCase{"Inside", {70, 80}, true},
                                           DoubleClickCase{"OnTheFrame", {100, 100}, true},
                                           DoubleClickCase{"JustOutside", {101, 100}, false},
                                           DoubleClickCase{"FarAway", {500, 5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionSelectionTest, ACloseRequestClearsASelectionFirst) {
    select();
    EXPECT_FALSE(selection.closeRequest());
    EXPECT_FALSE(selection.selectionMade());
    // The first close request only clears the selection and returns false; the second returns
    // true.
    EXPECT_TRUE(selection.closeRequest());
}

}  // namespace
