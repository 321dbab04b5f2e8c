// The rectangular screenshot's geometry and texts, table-tested without a window.
#include <gtest/gtest.h>

#include <QColor>
#include <optional>

#include "capture/overlay_texts.h"
#include "capture/selection_geometry.h"
#include "print_values.h"

namespace {

using namespace qg::capture;

// ---- normalisation and sizes ------------------------------------------------------------------------------

struct NormaliseCase {
    // Each case pairs edges as a drag left them with the edges expected after normalising and the
    // pixel counts; the instantiation's lambda turns name into the test's suffix, so it must be
    // unique and usable as an identifier.
    const char* name;
    Edges edges;
    Edges expected;
    // Counts are inclusive of both edges: for 40 to 100 the width is 100 - 40 + 1 = 61.
    int width;
    int height;
};

class NormaliseTest : public ::testing::TestWithParam<NormaliseCase> {};

// widthOf and heightOf are given the raw, possibly inverted edges, so they must order the edges
// themselves rather than rely on normalised() being called first.
TEST_P(NormaliseTest, SwapsInvertedEdgesAndCountsPixelsInclusively) {
    const NormaliseCase& c = GetParam();
    EXPECT_EQ(normalised(c.edges), c.expected);
    EXPECT_EQ(widthOf(c.edges), c.width);
    EXPECT_EQ(heightOf(c.edges), c.height);
}

// NegativeCoordinates checks that the swap and the count work below zero: left -20 and right -5
// give -5 - (-20) + 1 = 16, top -3 and bottom 10 give 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseTest,
    ::testing::Values(NormaliseCase{"DraggedUpAndLeft", {100, 100, 40, 60}, {40, 60, 100, 100}, 61, 41},
                      NormaliseCase{"AlreadyInOrder", {40, 60, 100, 100}, {40, 60, 100, 100}, 61, 41},
                      NormaliseCase{"OnlyHorizontallyInverted", {9, 1, 3, 5}, {3, 1, 9, 5}, 7, 5},
                      NormaliseCase{"OnePixel", {7, 7, 7, 7}, {7, 7, 7, 7}, 1, 1},
                      NormaliseCase{"NegativeCoordinates", {-5, 10, -20, -3}, {-20, -3, -5, 10}, 16, 14}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- handles and hit test ---------------------------------------------------------------------------------

TEST(HandleSquaresTest, AreFiveByFiveAroundCornersAndTruncatedMiddles) {
    // The squares come in reading order: top row left to right, then the left and right middles,
    // then the bottom row.
    const std::array<QRect, 8> squares = handleSquares({10, 20, 31, 41});
    // The middles are truncated halves: (10 + 31) / 2 is 20 and (20 + 41) / 2 is 30.
    const QPoint centres[8] = {{10, 20}, {20, 20}, {31, 20}, {10, 30},
                               {31, 30}, {10, 41}, {20, 41}, {31, 41}};
    for (int i = 0; i < 8; ++i) {
        // A square reaches two pixels either side of its centre, so 5 x 5 pixels in all, e.g.
        // 8..12 by 18..22 for the corner at 10, 20.
        EXPECT_EQ(squares[i], QRect(centres[i] - QPoint(2, 2), QSize(5, 5))) << "handle " << i + 1;
    }
}

struct HitCase {
    const char* name;
    QPoint point;
    Handle expected;
};

class HitTestTest : public ::testing::TestWithParam<HitCase> {};

// A 101 x 61 selection; the middles of its edges are at x 150 and y 130.
constexpr Edges kSelection{100, 100, 200, 160};

// The cases lean on the square bounds: 98, 98 is the last pixel of the top-left square 98..102,
// while 97, 100 is outside it and left of the left edge. 101, 120 is inside but in no square, so
// it moves.
TEST_P(HitTestTest, FirstMatchInOrderDecides) {
    const HitCase& c = GetParam();
    EXPECT_EQ(hitTest(kSelection, c.point), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestTest,
    ::testing::Values(
        HitCase{"TopLeftCorner", {100, 100}, Handle::TopLeft},
        HitCase{"TopLeftSquareOutside", {98, 98}, Handle::TopLeft},
        HitCase{"JustBeyondTopLeftSquare", {97, 100}, Handle::None},
        HitCase{"BottomRightCorner", {202, 162}, Handle::BottomRight},
        HitCase{"TopRight", {201, 99}, Handle::TopRight},
        HitCase{"BottomLeft", {100, 160}, Handle::BottomLeft},
        HitCase{"TopMiddleSquare", {150, 98}, Handle::Top}, HitCase{"OnTopEdge", {120, 100}, Handle::Top},
        // The edges count up to two pixels short of the far corner, where its square takes over.
        HitCase{"TopEdgeNearRightIsTheCorner", {198, 100}, Handle::TopRight},
        HitCase{"OnLeftEdge", {100, 120}, Handle::Left},
        HitCase{"LeftMiddleSquare", {102, 130}, Handle::Left},
        HitCase{"OnRightEdge", {200, 145}, Handle::Right},
        HitCase{"OnBottomEdge", {170, 160}, Handle::Bottom},
        HitCase{"BottomMiddleSquare", {148, 162}, Handle::Bottom},
        HitCase{"Inside", {150, 131}, Handle::Move}, HitCase{"InsideNextToAnEdge", {101, 120}, Handle::Move},
        HitCase{"Outside", {250, 130}, Handle::None}, HitCase{"AboveTheTopEdge", {150, 90}, Handle::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTestTest, CornersWinOverTheEdgesOfATinySelection) {
    // On a 3 x 3 selection every square overlaps: the bottom-right one comes first, then the top-left.
    EXPECT_EQ(hitTest({10, 10, 12, 12}, {11, 11}), Handle::BottomRight);
    // 8, 8 lies in the top-left square 8..12 alone; the top and left middle squares both start at
    // 9.
    EXPECT_EQ(hitTest({10, 10, 12, 12}, {8, 8}), Handle::TopLeft);
}

TEST(CursorTest, ShowsTheDirectionOfEachHandle) {
    EXPECT_EQ(cursorFor(Handle::TopLeft), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursorFor(Handle::BottomRight), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursorFor(Handle::TopRight), Qt::SizeBDiagCursor);
    EXPECT_EQ(cursorFor(Handle::BottomLeft), Qt::SizeBDiagCursor);
    EXPECT_EQ(cursorFor(Handle::Top), Qt::SizeVerCursor);
    EXPECT_EQ(cursorFor(Handle::Bottom), Qt::SizeVerCursor);
    EXPECT_EQ(cursorFor(Handle::Left), Qt::SizeHorCursor);
    EXPECT_EQ(cursorFor(Handle::Right), Qt::SizeHorCursor);
    EXPECT_EQ(cursorFor(Handle::Move), Qt::SizeAllCursor);
    // Every handle but None yields a cursor; None yields an empty optional rather than a cursor
    // shape.
    EXPECT_EQ(cursorFor(Handle::None), std::nullopt);
}

// ---- handle actions, arrow moves, clamping
// -----------------------------------------------------------------

struct ActionCase {
    const char* name;
    Handle handle;
    QPoint point;
    Edges expected;
};

class HandleActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(HandleActionTest, MovesOnlyTheHeldEdges) {
    // DragOrigin holds the rectangle's top-left first, then the press point; in these cases only
    // Move reads it.
    const ActionCase& c = GetParam();
    // The drag began with the pointer at 150, 130 and the rectangle's top-left at 100, 100.
    const DragOrigin origin{{100, 100}, {150, 130}};
    // The result is not normalised: PastTheOppositeEdgeInverts expects a left of 250 beside a
    // right of 200. For Move the pointer's offset from the press, 160 - 150 and 110 - 130, i.e.
    // +10 and -20, is added to the top-left 100, 100, and the 100 x 60 span is kept, giving 110,
    // 80, 210, 140.
    EXPECT_EQ(applyHandle(kSelection, c.handle, c.point, origin), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleActionTest,
    ::testing::Values(ActionCase{"TopLeft", Handle::TopLeft, {90, 95}, {90, 95, 200, 160}},
                      ActionCase{"Top", Handle::Top, {90, 95}, {100, 95, 200, 160}},
                      ActionCase{"TopRight", Handle::TopRight, {210, 95}, {100, 95, 210, 160}},
                      ActionCase{"Left", Handle::Left, {90, 95}, {90, 100, 200, 160}},
                      ActionCase{"Right", Handle::Right, {230, 95}, {100, 100, 230, 160}},
                      ActionCase{"BottomLeft", Handle::BottomLeft, {90, 170}, {90, 100, 200, 170}},
                      ActionCase{"Bottom", Handle::Bottom, {90, 170}, {100, 100, 200, 170}},
                      ActionCase{"BottomRight", Handle::BottomRight, {300, 170}, {100, 100, 300, 170}},
                      ActionCase{"PastTheOppositeEdgeInverts", Handle::Left, {250, 0}, {250, 100, 200, 160}},
                      ActionCase{"MoveKeepsTheSize", Handle::Move, {160, 110}, {110, 80, 210, 140}},
                      ActionCase{"MoveBackToThePress", Handle::Move, {150, 130}, {100, 100, 200, 160}},
                      ActionCase{"NoneChangesNothing", Handle::None, {0, 0}, {100, 100, 200, 160}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClampCase {
    const char* name;
    Edges edges;
    // An empty optional stands for a selection with no pixel on the desktop.
    std::optional<Edges> expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, CutsToTheDesktop) {
    // The desktop runs from x -1024 to -1024 + 2304 - 1 = 1279 and from y 0 to 1023, which are the
    // edges the cut cases expect.
    const ClampCase& c = GetParam();
    // Two monitors side by side, the left one at negative coordinates.
    EXPECT_EQ(clampedTo(c.edges, QRect(-1024, 0, 2304, 1024)), c.expected);
}

// Edges are cut one by one: in PastTheLeftAndBottom only the left, -1100 to -1024, and the bottom,
// 1030 to 1023, change. WhollyOutside starts at 1290, past 1279, so nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampTest,
    ::testing::Values(
        ClampCase{"Inside", {0, 0, 9, 9}, Edges{0, 0, 9, 9}},
        ClampCase{"AcrossBothMonitors", {-30, 5, 40, 9}, Edges{-30, 5, 40, 9}},
        ClampCase{"PastTheRightEdge", {1200, 10, 1300, 20}, Edges{1200, 10, 1279, 20}},
        ClampCase{"PastTheLeftAndBottom", {-1100, 1000, -1000, 1030}, Edges{-1024, 1000, -1000, 1023}},
        ClampCase{"InvertedIsNormalisedFirst", {1300, 20, 1200, 10}, Edges{1200, 10, 1279, 20}},
        ClampCase{"WhollyOutside", {1290, 10, 1300, 20}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArrowMoveTest, ShiftsAllFourEdgesAndTheCopyIsClampedAfterwards) {
    Edges e{0, 0, 9, 9};
    for (int i = 0; i < 3; ++i) {
        // movedBy shifts all four edges and never clamps, so the left edge reaches -3 here.
        e = movedBy(e, -1, 0);
    }
    e = movedBy(e, 0, 1);
    EXPECT_EQ(e, (Edges{-3, 1, 6, 10}));
    // Clamping afterwards keeps the rows but cuts the width from 10 to 7, since only the left edge
    // was off the desktop.
    EXPECT_EQ(clampedTo(e, QRect(0, 0, 1024, 768)), (Edges{0, 1, 6, 10}));
}

// ---- info box ---------------------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    QPoint pointer;
    QRect bounds;
    QPoint expected;
};

class InfoBoxPlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(InfoBoxPlacementTest, StaysOnTheDesktop) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(infoBoxPosition(c.pointer, c.bounds), c.expected);
}

// The box sits 8 to the right of and 80 above the pointer, e.g. 10, 500 gives 18, 420. From x 955
// it goes 64 to the left instead (955 - 64 = 891), and from row 83 upward it goes 8 below (83 + 8
// = 91). The last case shows both switches counted from the bounds: -50 flips to -114, and -950 is
// only 50 rows under the top at -1000, so it goes below to -942.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoBoxPlacementTest,
    ::testing::Values(PlaceCase{"RightOfAndAbove", {10, 500}, {0, 0, 1024, 768}, {18, 420}},
                      PlaceCase{"FlippedLeftNearTheRightEdge", {1000, 500}, {0, 0, 1024, 768}, {936, 420}},
                      PlaceCase{"LastColumnOnTheRight", {954, 500}, {0, 0, 1024, 768}, {962, 420}},
                      PlaceCase{"FirstColumnFlipped", {955, 500}, {0, 0, 1024, 768}, {891, 420}},
                      PlaceCase{"BelowNearTheTop", {10, 83}, {0, 0, 1024, 768}, {18, 91}},
                      PlaceCase{"AboveFromRow84", {10, 84}, {0, 0, 1024, 768}, {18, 4}},
                      PlaceCase{
                          "DesktopNotAtTheOrigin", {-50, -950}, {-1024, -1000, 1024, 1000}, {-114, -942}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoBoxTest, FrameSurroundsTheSixLines) {
    // The frame starts three pixels left of and above the box position, 18 - 3 = 15 and 420 - 3 =
    // 417, and ends at 73, 495.
    EXPECT_EQ(infoBoxFrame({18, 420}), QRect(QPoint(15, 417), QPoint(73, 495)));
}

struct LinesCase {
    const char* name;
    Edges selection;
    QPoint pointer;
    QStringList expected;
};

class InfoBoxLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(InfoBoxLinesTest, GiveTopLeftSizeAndPointer) {
    const LinesCase& c = GetParam();
    // The lines give the normalised top-left, the inclusive size and the pointer, each after its
    // label.
    EXPECT_EQ(infoBoxLines(c.selection, c.pointer), c.expected);
}

// The width cases mark where the closing parenthesis is dropped: a size 1200 wide loses it and 999
// keeps it, while a pointer at x 1000 loses it and at 999 keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoBoxLinesTest,
    ::testing::Values(LinesCase{"DraggedUpAndLeft",
                                {100, 100, 40, 60},
                                {40, 60},
                                {"顶点位置", "(40,60)", "矩形大小", "(61,41)", "光标坐标", "(40,60)"}},
                      LinesCase{"WidthOf1200LosesItsParenthesis",
                                {0, 0, 1199, 9},
                                {999, 9},
                                {"顶点位置", "(0,0)", "矩形大小", "(1200,10", "光标坐标", "(999,9)"}},
                      LinesCase{"Width999KeepsIt",
                                {0, 0, 998, 9},
                                {1000, 9},
                                {"顶点位置", "(0,0)", "矩形大小", "(999,10)", "光标坐标", "(1000,9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- info panel -------------------------------------------------------------------------------------------

TEST(InfoPanelTest, PixelLinePadsEachComponentToThreeCharacters) {
    // Each component is right-aligned in three characters, spaces first, with no space after the
    // commas.
    EXPECT_EQ(pixelLine(QColor(5, 10, 200)), QStringLiteral("·当前像素RGB(  5, 10,200)"));
    EXPECT_EQ(pixelLine(QColor(255, 0, 0)), QStringLiteral("·当前像素RGB(255,  0,  0)"));
}

TEST(InfoPanelTest, HelpLinesFollowThePhase) {
    auto texts = [](SelectionPhase phase) {
        QStringList list;
        for (const PanelLine& line : helpLines(phase)) {
            // Text and height are joined with a bar so that one list comparison checks both for
            // every line.
            list << QStringLiteral("%1|%2").arg(line.text).arg(line.height);
        }
        return list;
    };
    EXPECT_EQ(texts(SelectionPhase::Idle),
              QStringList({"·按下鼠标左键不放选择截取范围|24", "·按'ESC'键或鼠标右键退出|12"}));
    EXPECT_EQ(texts(SelectionPhase::Selecting),
              QStringList({"·松开鼠标左键确定截取范围|12", "·按'ESC'键退出|12"}));
    EXPECT_EQ(texts(SelectionPhase::Selected),
              QStringList({"·用鼠标左键调整截取范围的大小和位置|24",
                           "·截取范围内双击鼠标左键保存图像，结束操作|24", "·点击鼠标右键重新选择|12"}));
}

TEST(InfoPanelTest, TextRectsStackTenPixelsApart) {
    // There is one rect more than the three help lines of the Selected phase: a leading rect 12
    // high comes before the help lines' 24, 24 and 12.
    const QList<QRect> rects = panelTextRects(helpLines(SelectionPhase::Selected), 172);
    ASSERT_EQ(rects.size(), 4);
    // Rects run from x 5 to 172 - 5 = 167. Each bottom is its top plus the line height, and the
    // next top is ten below that bottom: 30 + 12 = 42, then 52 + 24 = 76, 86 + 24 = 110, 120 + 12
    // = 132.
    EXPECT_EQ(rects[0], QRect(QPoint(5, 30), QPoint(167, 42)));
    EXPECT_EQ(rects[1], QRect(QPoint(5, 52), QPoint(167, 76)));
    EXPECT_EQ(rects[2], QRect(QPoint(5, 86), QPoint(167, 110)));
    EXPECT_EQ(rects[3], QRect(QPoint(5, 120), QPoint(167, 132)));
}

struct DodgeCase {
    const char* name;
    int pointerX;
    QRect bounds;
    int expectedLeft;
};

class DodgeTest : public ::testing::TestWithParam<DodgeCase> {};

TEST_P(DodgeTest, GoesToTheOtherHalf) {
    const DodgeCase& c = GetParam();
    // With a panel 172 wide, a pointer left of the bounds' middle puts the panel 8 from the right,
    // 1024 - 172 - 8 = 844; at or past the middle it goes 8 from the left.
    EXPECT_EQ(dodgedPanelLeft(c.pointerX, c.bounds, 172), c.expectedLeft);
}

// On two monitors the middle is -1024 + 2048 / 2 = 0, so x 100 counts as the right half and the
// panel goes to -1024 + 8 = -1016.
INSTANTIATE_TEST_SUITE_P(Cases, DodgeTest,
                         ::testing::Values(DodgeCase{"LeftHalfGoesRight", 20, {0, 0, 1024, 768}, 844},
                                           DodgeCase{"JustLeftOfHalf", 511, {0, 0, 1024, 768}, 844},
                                           DodgeCase{"HalfGoesLeft", 512, {0, 0, 1024, 768}, 8},
                                           DodgeCase{
                                               "RightHalfOfTwoMonitors", 100, {-1024, 0, 2048, 768}, -1016}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
