// The free-form screenshot's pixel walk, trail, dot and cut, and the colour picker's notations.
#include <gtest/gtest.h>

#include <QImage>
#include <QPolygon>
#include <QRegion>
#include <vector>

#include "capture/colour_notations.h"
#include "capture/lasso.h"
#include "print_values.h"

namespace {

using namespace qg::capture;

// Turns each offset into a point that many pixels right of from, in the given order, so from (100,
// 50) with {4, 8} gives (104, 50) then (108, 50).
std::vector<QPoint> stepsRight(QPoint from, std::initializer_list<int> offsets) {
    std::vector<QPoint> points;
    for (int offset : offsets) {
        points.push_back(from + QPoint(offset, 0));
    }
    return points;
}

// ---- pixel walk -------------------------------------------------------------------------------------------

struct LineCase {
    const char* name;
    QPoint from;
    QPoint to;
    // The exact sequence linePixels must return: the start pixel is included and the end pixel is
    // left out.
    std::vector<QPoint> expected;
};

class LinePixelsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinePixelsTest, IncludesTheFirstPixelAndLeavesOutTheLast) {
    const LineCase& c = GetParam();
    EXPECT_EQ(linePixels(c.from, c.to), c.expected);
}

// In "Shallow", x is the longer axis, so it moves one pixel per step. The expected y values 0, 0,
// 1, 1, 1, 2 equal 2*x/6 rounded to the nearest whole number; for example, x = 2 gives 0.67, which
// rounds to 1. In "Empty", from equals to, so there are no pixels at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinePixelsTest,
    ::testing::Values(LineCase{"Empty", {3, 3}, {3, 3}, {}}, LineCase{"OneStep", {3, 3}, {4, 3}, {{3, 3}}},
                      LineCase{"Left", {3, 3}, {0, 3}, {{3, 3}, {2, 3}, {1, 3}}},
                      LineCase{"Up", {0, 2}, {0, -1}, {{0, 2}, {0, 1}, {0, 0}}},
                      LineCase{"Diagonal", {0, 0}, {3, -3}, {{0, 0}, {1, -1}, {2, -2}}},
                      LineCase{"Shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// From (10, 20) to (-7, 61): dy is 41 and dx is -17, so y is the longer axis. That gives 41
// pixels, the end being left out, each exactly one pixel down and at most one pixel sideways.
TEST(LinePixelsTest, StepsOnePixelAtATimeAlongTheLongerAxis) {
    const std::vector<QPoint> pixels = linePixels({10, 20}, {-7, 61});
    ASSERT_EQ(pixels.size(), 41u);
    for (size_t i = 1; i < pixels.size(); ++i) {
        const QPoint step = pixels[i] - pixels[i - 1];
        EXPECT_EQ(step.y(), 1) << i;
        EXPECT_LE(std::abs(step.x()), 1) << i;
    }
}

// ---- trail ------------------------------------------------------------------------------------------------

TEST(LassoTrailTest, FortyPixelsRightRecordNinePointsAndTheNextLineStartsAtTheLast) {
    LassoTrail trail;
    const QPoint start(100, 50);
    trail.start(start);
    // Points are recorded every 4 pixels from the start, so +4 through +36 are recorded. +40 is
    // not returned by this move; the move to +44 returns it, spaced from the last recorded point
    // at +36.
    EXPECT_EQ(trail.moveTo(start + QPoint(40, 0)), stepsRight(start, {4, 8, 12, 16, 20, 24, 28, 32, 36}));
    EXPECT_EQ(trail.lastPoint(), start + QPoint(36, 0));
    EXPECT_EQ(trail.moveTo(start + QPoint(44, 0)), stepsRight(start, {40}));
    // Ten points: the nine from the first move plus the one from the second.
    EXPECT_EQ(trail.points().size(), 10u);
}

// Spacing is counted from the last recorded point, not from the previous mouse position. Moves of
// 2 and then 1 pixel record nothing, and the move to 5 crosses the 4-pixel mark.
TEST(LassoTrailTest, ShortMovesAddUp) {
    LassoTrail trail;
    trail.start({0, 0});
    EXPECT_TRUE(trail.moveTo({2, 0}).empty());
    EXPECT_TRUE(trail.moveTo({3, 0}).empty());
    EXPECT_EQ(trail.lastPoint(), QPoint(0, 0));
    EXPECT_EQ(trail.moveTo({5, 0}), std::vector<QPoint>({{4, 0}}));
}

TEST(LassoTrailTest, ClosingWalksBackToTheStart) {
    LassoTrail trail;
    const QPoint start(100, 50);
    trail.start(start);
    trail.moveTo(start + QPoint(40, 0));
    // From +36 back towards the start, which itself is not recorded again.
    EXPECT_EQ(trail.close(), stepsRight(start, {32, 28, 24, 20, 16, 12, 8, 4}));
    // Nine points from moveTo plus eight from close makes 17. Calling start again then empties the
    // trail.
    EXPECT_EQ(trail.points().size(), 17u);
    trail.start({5, 5});
    EXPECT_TRUE(trail.points().empty());
}

// ---- dot and cut ------------------------------------------------------------------------------------------

TEST(DotTest, RecolouringKeepsEachPixelsOpacity) {
    QImage dot(2, 1, QImage::Format_ARGB32);
    dot.setPixel(0, 0, qRgba(10, 20, 30, 255));
    dot.setPixel(1, 0, qRgba(200, 200, 200, 40));
    // The 40-alpha pixel comes back as (255, 128, 192, 40): the RGB is replaced and the alpha is
    // kept.
    const QImage trail = recoloured(dot, QColor(255, 128, 192));
    EXPECT_EQ(trail.pixel(0, 0), qRgba(255, 128, 192, 255));
    EXPECT_EQ(trail.pixel(1, 0), qRgba(255, 128, 192, 40));
}

// noRim is a fully transparent 16x16 dot, so stamping it along the path changes no pixel.
class CutOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A red desktop whose top-left is at -100, -100; no rim, so the colours stay exact.
        snapshot = QImage(400, 300, QImage::Format_RGB32);
        snapshot.fill(Qt::red);
        noRim = QImage(16, 16, QImage::Format_ARGB32);
        noRim.fill(Qt::transparent);
    }

    QImage snapshot;
    QImage noRim;
    const QPoint origin{-100, -100};
};

TEST_F(CutOutTest, OutsideThePolygonIsWhiteInsideIsTheSnapshot) {
    // A triangle with its right angle at the top-left of its box.
    const std::vector<QPoint> lasso{{0, 0}, {100, 0}, {0, 100}};
    const QImage cut = cutOut(snapshot, origin, lasso, noRim);
    ASSERT_FALSE(cut.isNull());
    // The triangle's box is 100 pixels wide; 101 is also accepted, allowing for an inclusive right
    // edge.
    EXPECT_GE(cut.width(), 100);
    EXPECT_LE(cut.width(), 101);
    EXPECT_EQ(cut.pixel(10, 10), qRgb(255, 0, 0));
    // (95, 95) lies beyond the hypotenuse, because 95 + 95 > 100, so it is outside and white.
    EXPECT_EQ(cut.pixel(95, 95), qRgb(255, 255, 255));
}

TEST_F(CutOutTest, CrossingLoopsAreFilledOddEven) {
    // Two rings around one centre: the inner ring's inside is crossed twice and stays white.
    const std::vector<QPoint> lasso{{0, 0},   {100, 0}, {100, 100}, {0, 100}, {0, 0},
                                    {30, 30}, {70, 30}, {70, 70},   {30, 70}, {30, 30}};
    const QImage cut = cutOut(snapshot, origin, lasso, noRim);
    // (10, 50) is between the two rings, where a ray crosses one edge, so it is inside and red.
    // (50, 50) is inside the inner ring, crossed twice, so it is white.
    EXPECT_EQ(cut.pixel(10, 50), qRgb(255, 0, 0));
    EXPECT_EQ(cut.pixel(50, 50), qRgb(255, 255, 255));
}

TEST_F(CutOutTest, TheRimWhitensTheInsideAlongThePath) {
    QImage whiteDot(16, 16, QImage::Format_ARGB32);
    whiteDot.fill(Qt::white);
    const std::vector<QPoint> lasso{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const QImage cut = cutOut(snapshot, origin, lasso, whiteDot);
    // The dot's top-left is 10 up and left of each point: it reaches 5 pixels inside the corner.
    EXPECT_EQ(cut.pixel(3, 3), qRgb(255, 255, 255));
    // (50, 50) is far from every point of the path, so no dot reaches it.
    EXPECT_EQ(cut.pixel(50, 50), qRgb(255, 0, 0));
}

TEST_F(CutOutTest, AtARatioOfTwoTheLassoIsInTheSnapshotsOwnPixels) {
    // Red up to column 200, blue from 201: an odd column that no device-independent position names.
    QImage sharp(400, 300, QImage::Format_RGB32);
    sharp.fill(Qt::red);
    for (int y = 0; y < sharp.height(); ++y) {
        for (int x = 201; x < sharp.width(); ++x) {
            sharp.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    sharp.setDevicePixelRatio(2);
    const std::vector<QPoint> lasso{{151, 11}, {251, 11}, {251, 91}, {151, 91}};
    // With origin (0, 0), the lasso coordinates are used as snapshot pixel coordinates even at
    // ratio 2. So the cut is the polygon's box size in pixels, not twice that size.
    const QImage cut = cutOut(sharp, QPoint(0, 0), lasso, noRim);
    const QRect box =
        QRegion(QPolygon(QList<QPoint>(lasso.begin(), lasso.end())), Qt::OddEvenFill).boundingRect();
    ASSERT_EQ(cut.size(), box.size());
    EXPECT_EQ(cut.devicePixelRatio(), 2);
    // Column 201 - box.left() is the first blue column of the cut, and the column before it is the
    // last red one.
    EXPECT_EQ(cut.pixel(201 - box.left() - 1, 40), qRgb(255, 0, 0));
    EXPECT_EQ(cut.pixel(201 - box.left(), 40), qRgb(0, 0, 255));

    // The rim's dot keeps its device-independent size: twice as many pixels reach inside the corner.
    QImage whiteDot(16, 16, QImage::Format_ARGB32);
    whiteDot.fill(Qt::white);
    const QImage rimmed = cutOut(sharp, QPoint(0, 0), lasso, whiteDot);
    // At ratio 2, the 5 device-independent pixels reach 10 pixels inside, so (8, 8) is white and
    // (12, 12) is still red.
    EXPECT_EQ(rimmed.pixel(8, 8), qRgb(255, 255, 255));
    EXPECT_EQ(rimmed.pixel(12, 12), qRgb(255, 0, 0));
}

TEST_F(CutOutTest, FewerThanThreePointsCutNothing) {
    // Both an empty list and a two-point list give a null image.
    EXPECT_TRUE(cutOut(snapshot, origin, {}, noRim).isNull());
    EXPECT_TRUE(cutOut(snapshot, origin, {{0, 0}, {50, 50}}, noRim).isNull());
}

// ---- notations --------------------------------------------------------------------------------------------

struct NotationCase {
    const char* name;
    QColor colour;
    // The six strings in order: red + green*256 + blue*65536 as one decimal integer, the three
    // components joined by a full-width comma, each component alone, and uppercase #RRGGBB.
    ColourNotations expected;
};

class NotationsTest : public ::testing::TestWithParam<NotationCase> {};

TEST_P(NotationsTest, WritesTheSixForms) {
    const NotationCase& c = GetParam();
    EXPECT_EQ(notationsOf(c.colour), c.expected);
}

// Worked decimal forms: (5, 10, 200) gives 5 + 2560 + 13107200 = 13109765, and orange gives 255 +
// 128*256 = 33023. Hex digits are padded to two places, so 5 becomes 05.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotationsTest,
    ::testing::Values(
        NotationCase{"PureRed", QColor(255, 0, 0), {"255", "255，0，0", "255", "0", "0", "#FF0000"}},
        NotationCase{"PureBlue", QColor(0, 0, 255), {"16711680", "0，0，255", "0", "0", "255", "#0000FF"}},
        NotationCase{"SmallComponentsArePadded",
                     QColor(5, 10, 200),
                     {"13109765", "5，10，200", "5", "10", "200", "#050AC8"}},
        NotationCase{"Orange", QColor(255, 128, 0), {"33023", "255，128，0", "255", "128", "0", "#FF8000"}},
        NotationCase{
            "White", QColor(255, 255, 255), {"16777215", "255，255，255", "255", "255", "255", "#FFFFFF"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The caption and hint name the action the next toggle performs, which differs between the picking
// and non-picking states; both hints name ALT+F.
TEST(PickingTextsTest, NameTheNextAction) {
    EXPECT_EQ(pickingTexts(true).toggleCaption, QStringLiteral("结束取色"));
    EXPECT_EQ(pickingTexts(true).hint, QStringLiteral("按下ALT+F结束"));
    EXPECT_EQ(pickingTexts(false).toggleCaption, QStringLiteral("开始取色"));
    EXPECT_EQ(pickingTexts(false).hint, QStringLiteral("按下ALT+F开始"));
}

}  // namespace
