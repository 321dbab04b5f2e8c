// The colour picker and both screenshot tools end to end on the real main window: a window of our own shows
// known colour blocks, xdotool moves and presses the mouse and types Alt+F as a user would, and the clipboard
// is read back. Runs at the display's own scale and again with a device-pixel ratio of 2.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

#include "accounts/account_bar.h"
#include "accounts/site_accounts_feature.h"
#include "capture/colour_picker_feature.h"
#include "capture/colour_picker_window.h"
#include "capture/desktop_snapshot.h"
#include "capture/free_form_screenshot.h"
#include "capture/info_panel.h"
#include "capture/region_screenshot.h"
#include "shell_window_fixture.h"
#include "x11_keyboard.h"

namespace qg::shell::testing {
namespace {

using capture::ColourPickerWindow;
using qg::testing::xdotool;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kDarkBlue(5, 10, 200);

// Three blocks of 80 x 100 side by side, red, blue and dark blue, at a known place on the desktop.
class ColourBlocks : public QWidget {
public:
    static constexpr QRect kArea{300, 200, 240, 100};

    ColourBlocks() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setGeometry(kArea);
    }

    static QColor colourAt(QPoint global) {
        const int column = (global.x() - kArea.x()) / 80;
        return column == 0 ? kRed : column == 1 ? kBlue : kDarkBlue;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(0, 0, 80, 100, kRed);
        painter.fillRect(80, 0, 80, 100, kBlue);
        painter.fillRect(160, 0, 80, 100, kDarkBlue);
    }
};

class CaptureTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        ShellOptions options = defaultOptions();
        options.registerHotKeys = true;
        openWindow(options);
        blocks = std::make_unique<ColourBlocks>();
        blocks->show();
        ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        ASSERT_TRUE(waitFor([this] {
            return capture::screenPixel(device({310, 210})) == kRed;
        })) << "blocks not shown";
        regionFrom = device({350, 220});
        regionTo = device({410, 250});
        lassoCorners = {device({310, 210}), device({370, 210}), device({310, 270})};
        // Something else on the clipboard, so that a copy shows.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void TearDown() override {
        blocks.reset();
        ShellWindowTest::TearDown();
    }

    capture::ColourPickerFeature& picker() const { return features->colourPicker(); }
    ColourPickerWindow* pickerWindow() const { return picker().window(); }

    // xdotool works in the display's own pixels.
    QPoint device(QPoint logical) const { return (QPointF(logical) * ratio).toPoint(); }
    bool moveTo(QPoint logical) const { return moveToDevice(device(logical)); }
    static bool moveToDevice(QPoint at) {
        return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    // The first device pixel of the blue block: columns left of it are red.
    int blueStart() const { return device({380, 0}).x(); }

    static QStringList fields(ColourPickerWindow* w) {
        return {w->valueEdit()->text(), w->rgbEdit()->text(),  w->redEdit()->text(),
                w->greenEdit()->text(), w->blueEdit()->text(), w->hexEdit()->text()};
    }

    // Saves what the display shows when QG_CAPTURE_SHOTS names a folder (for looking at, not checked).
    static void shoot(const char* name) {
        const QString folder = qEnvironmentVariable("QG_CAPTURE_SHOTS");
        if (!folder.isEmpty()) {
            spin(300);  // pending repaints reach the display first
            QProcess::execute(QStringLiteral("import"),
                              {"-window", "root", folder + u'/' + QString::fromUtf8(name) + ".png"});
        }
    }

    QImage clipboardImage() const { return QGuiApplication::clipboard()->image(); }
    QAction* item() const { return window->menu().colourPicker; }

    // Closes a modal overlay that a failed step left open, so that its loop returns to the test, and lets
    // go of a button that it left held, so that the next test starts afresh.
    struct OverlayGuard {
        QPointer<QDialog> overlay;
        ~OverlayGuard() {
            if (overlay && overlay->isVisible()) {
                xdotool({"mouseup", "1"});
                overlay->done(QDialog::Rejected);
            }
        }
    };

    // From regionFrom (red) to regionTo (blue) with the left button held, then a double click inside, or
    // with finishByKeys two presses of the right arrow key and Enter.
    void dragRegion() {
        auto* overlay = qobject_cast<capture::RegionScreenshot*>(QApplication::activeModalWidget());
        ASSERT_NE(overlay, nullptr);
        OverlayGuard guard{overlay};
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
        EXPECT_EQ(overlay->geometry(), QGuiApplication::primaryScreen()->virtualGeometry());
        EXPECT_TRUE(waitFor([overlay] { return overlay->panel()->pos() == QPoint(10, 10); }));
        // The panel moves out of the pointer's way, to the other half of the desktop.
        ASSERT_TRUE(moveTo({50, 50}));
        const int otherSide = overlay->width() - overlay->panel()->width() - 8;
        EXPECT_TRUE(waitFor([overlay, otherSide] { return overlay->panel()->x() == otherSide; }));
        const QPoint middle = (regionFrom + regionTo) / 2;
        ASSERT_TRUE(moveToDevice(regionFrom));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        // The press is taken where the pointer is when the overlay reads it: a hand pressing a mouse
        // button rests a moment, the tool must be told to.
        ASSERT_TRUE(waitFor([overlay] { return overlay->selection().buttonDown(); }));
        ASSERT_TRUE(moveToDevice(middle));
        ASSERT_TRUE(moveToDevice(regionTo));
        const capture::Edges expected{regionFrom.x(), regionFrom.y(), regionTo.x(), regionTo.y()};
        ASSERT_TRUE(waitFor([overlay, expected] { return overlay->selection().edges() == expected; }))
            << overlay->selection().edges().left << ", " << overlay->selection().edges().top << ", "
            << overlay->selection().edges().right << ", " << overlay->selection().edges().bottom;
        EXPECT_TRUE(overlay->selection().buttonDown());
        EXPECT_EQ(overlay->panel()->phase(), capture::SelectionPhase::Selecting);
        shoot("region-overlay");
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        ASSERT_TRUE(waitFor([overlay] { return overlay->selection().selectionMade(); }));
        EXPECT_EQ(overlay->panel()->phase(), capture::SelectionPhase::Selected);
        EXPECT_EQ(overlay->cursor().shape(), Qt::SizeFDiagCursor);  // over the bottom-right handle
        // The panel tells the desktop's pixel under the pointer, not the handle drawn over it.
        EXPECT_TRUE(waitFor([overlay] { return overlay->panel()->pixel() == kBlue; }))
            << overlay->panel()->pixel().name().toStdString();
        if (finishByKeys) {
            ASSERT_TRUE(xdotool({"key", "Right", "Right", "Return"}));
        } else {
            ASSERT_TRUE(moveToDevice(middle));
            ASSERT_TRUE(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        }
        EXPECT_TRUE(waitFor([overlay] { return !overlay->isVisible(); }));
        EXPECT_EQ(overlay->result(), QDialog::Accepted);
        regionChecked = true;
    }

    // A right triangle through the three lassoCorners (the second right of the first, the third below
    // it), the release closing it. The overlay's trail is kept in lassoTrail.
    void drawLasso() {
        auto* overlay = qobject_cast<capture::FreeFormScreenshot*>(QApplication::activeModalWidget());
        ASSERT_NE(overlay, nullptr);
        OverlayGuard guard{overlay};
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
        const QPoint start = lassoCorners[0];
        ASSERT_TRUE(moveToDevice(start));
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        ASSERT_TRUE(waitFor([overlay, start] { return overlay->trail().startPoint() == start; }))
            << overlay->trail().startPoint().x() << ", " << overlay->trail().startPoint().y();
        // Each corner is reached before the next move, which the window system would otherwise merge.
        // Every fourth display pixel along the way is recorded.
        ASSERT_TRUE(moveToDevice(lassoCorners[1]));
        const size_t alongTop = (lassoCorners[1].x() - start.x() - 1) / 4;
        const QPoint lastOnTop(start.x() + 4 * static_cast<int>(alongTop), start.y());
        ASSERT_TRUE(waitFor([overlay, lastOnTop] { return overlay->trail().lastPoint() == lastOnTop; }))
            << overlay->trail().lastPoint().x() << ", " << overlay->trail().lastPoint().y();
        EXPECT_EQ(overlay->trail().points().size(), alongTop);
        ASSERT_TRUE(moveToDevice(lassoCorners[2]));
        ASSERT_TRUE(waitFor([overlay, alongTop] { return overlay->trail().points().size() > alongTop; }));
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        EXPECT_TRUE(waitFor([overlay] { return !overlay->isVisible(); }));
        EXPECT_TRUE(overlay->copied());
        lassoTrail = overlay->trail().points();
        lassoDrawn = true;
    }

    // Each pixel of a region copied from `from` is the desktop's: red left of the blue block, blue in it.
    void expectRegionPixels(const QImage& copy, QPoint from) const {
        const QImage image = copy.convertToFormat(QImage::Format_RGB32);
        for (int row = 0; row < image.height(); ++row) {
            for (int column = 0; column < image.width(); ++column) {
                const QColor expected = from.x() + column < blueStart() ? kRed : kBlue;
                ASSERT_EQ(image.pixelColor(column, row), expected) << column << ", " << row;
            }
        }
    }

    std::unique_ptr<ColourBlocks> blocks;
    qreal ratio = 1;
    QPoint regionFrom;
    QPoint regionTo;
    std::array<QPoint, 3> lassoCorners;
    std::vector<QPoint> lassoTrail;
    bool finishByKeys = false;
    bool regionChecked = false;
    bool lassoDrawn = false;
};

TEST_F(CaptureTest, TheMainWindowFitsOnTheScreenAtEveryScale) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window->width(), room.width());
    EXPECT_LE(window->height(), room.height());
}

TEST_F(CaptureTest, AltFOpensThePickerWithPickingOffAndTogglesIt) {
    EXPECT_EQ(pickerWindow(), nullptr);  // built on first use
    ASSERT_TRUE(xdotool({"key", "alt+f"}));
    ASSERT_TRUE(waitFor([this] { return pickerWindow() != nullptr && pickerWindow()->isVisible(); }));
    ColourPickerWindow* w = pickerWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("屏幕取色截图工具"));
    EXPECT_EQ(w->height(), 222);
    EXPECT_GE(w->width(), 238);
    // The widest RGB value fits its box whole, at this scale as at any other.
    const int widest = w->rgbEdit()->fontMetrics().horizontalAdvance(QStringLiteral("171，205，239"));
    EXPECT_LE(widest, w->rgbEdit()->width() - 8) << widest << " in " << w->rgbEdit()->width();
    EXPECT_LE(w->rgbEdit()->geometry().right(), w->swatch()->geometry().left());
    EXPECT_EQ(w->toggleButton()->text(), QStringLiteral("开始取色"));
    EXPECT_EQ(w->hint()->text(), QStringLiteral("按下ALT+F开始"));
    EXPECT_FALSE(w->isPicking());
    EXPECT_EQ(fields(w), QStringList({"", "", "", "", "", ""}));

    ASSERT_TRUE(xdotool({"key", "alt+f"}));
    ASSERT_TRUE(waitFor([w] { return w->isPicking(); }));
    EXPECT_EQ(pickerWindow(), w);  // the open window is kept
    EXPECT_EQ(w->toggleButton()->text(), QStringLiteral("结束取色"));
    EXPECT_EQ(w->hint()->text(), QStringLiteral("按下ALT+F结束"));

    ASSERT_TRUE(moveTo({340, 250}));
    EXPECT_TRUE(waitFor([w] { return w->hexEdit()->text() == "#FF0000"; }));
    EXPECT_EQ(fields(w), QStringList({"255", "255，0，0", "255", "0", "0", "#FF0000"}));
    EXPECT_EQ(w->swatch()->palette().color(QPalette::Window), kRed);
    shoot("picker");

    ASSERT_TRUE(moveTo({500, 250}));
    EXPECT_TRUE(waitFor([w] { return w->hexEdit()->text() == "#050AC8"; }));
    EXPECT_EQ(fields(w), QStringList({"13109765", "5，10，200", "5", "10", "200", "#050AC8"}));

    // The button toggles as Alt+F does; closing ends the window, and the next Alt+F builds a fresh one.
    w->toggleButton()->click();
    EXPECT_FALSE(w->isPicking());
    EXPECT_EQ(w->toggleButton()->text(), QStringLiteral("开始取色"));
    w->close();
    EXPECT_FALSE(w->isPicking());
    ASSERT_TRUE(xdotool({"key", "alt+f"}));
    ASSERT_TRUE(waitFor([this] { return pickerWindow() != nullptr && pickerWindow()->isVisible(); }));
    EXPECT_NE(pickerWindow(), w);
    EXPECT_EQ(pickerWindow()->toggleButton()->text(), QStringLiteral("开始取色"));
    EXPECT_EQ(fields(pickerWindow()), QStringList({"", "", "", "", "", ""}));
}

TEST_F(CaptureTest, TheToolsMenuAndTheAccountButtonOpenItPicking) {
    QAction* item = window->menu().colourPicker;
    QAction* button = features->siteAccounts().bar()->colourPickerAction();
    for (QAction* action : {item, button}) {
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        ASSERT_NE(pickerWindow(), nullptr);
        EXPECT_TRUE(pickerWindow()->isVisible());
        EXPECT_TRUE(pickerWindow()->isPicking());
        EXPECT_EQ(pickerWindow()->pos(), QPoint(50, 50));
        // A second opening raises the same window.
        ColourPickerWindow* first = pickerWindow();
        action->trigger();
        EXPECT_EQ(pickerWindow(), first);
        first->close();
    }
}

TEST_F(CaptureTest, ARegionDraggedAndDoubleClickedGoesToTheClipboardPixelForPixel) {
    item()->trigger();
    // The drag runs inside the overlay's own modal loop, which the button starts.
    QTimer::singleShot(0, pickerWindow(), [this] { dragRegion(); });
    pickerWindow()->regionButton()->click();
    EXPECT_TRUE(regionChecked);

    // Both corners included: 61 x 31 at a ratio of 1, 121 x 61 at 2; red, then blue from the blue block.
    const QImage image = clipboardImage();
    ASSERT_EQ(image.size(), QSize(60, 30) * ratio + QSize(1, 1));
    expectRegionPixels(image, regionFrom);
}

TEST_F(CaptureTest, TheSameDragGivesTheSameRegionAtEveryRatioFromOddDisplayPixels) {
    // 100 x 40 display pixels from an odd one, where a device-independent position falls between two.
    regionFrom = device({350, 220}) + QPoint(1, 1);
    regionTo = regionFrom + QPoint(100, 40);
    item()->trigger();
    QTimer::singleShot(0, pickerWindow(), [this] { dragRegion(); });
    pickerWindow()->regionButton()->click();
    EXPECT_TRUE(regionChecked);
    const QImage image = clipboardImage();
    ASSERT_EQ(image.size(), QSize(101, 41));
    expectRegionPixels(image, regionFrom);
}

TEST_F(CaptureTest, ArrowKeysMoveTheRegionAndEnterCopiesIt) {
    item()->trigger();
    finishByKeys = true;
    QTimer::singleShot(0, pickerWindow(), [this] { dragRegion(); });
    pickerWindow()->regionButton()->click();
    EXPECT_TRUE(regionChecked);

    // Two display pixels further right: two columns of red fewer.
    const QImage image = clipboardImage();
    ASSERT_EQ(image.size(), QSize(60, 30) * ratio + QSize(1, 1));
    expectRegionPixels(image, regionFrom + QPoint(2, 0));
}

TEST_F(CaptureTest, EscOnTheIdleRegionOverlayLeavesTheClipboardAlone) {
    item()->trigger();
    QTimer::singleShot(0, pickerWindow(), [] {
        auto* overlay = qobject_cast<capture::RegionScreenshot*>(QApplication::activeModalWidget());
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(waitFor([overlay] { return overlay->isVisible(); }));
        ASSERT_TRUE(xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitFor([overlay] { return !overlay->isVisible(); }));
    });
    pickerWindow()->regionButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(CaptureTest, ALassoClickWithoutADragAlwaysClosesTheOverlayAndCopiesNothing) {
    item()->trigger();
    for (int attempt = 0; attempt < 6; ++attempt) {
        bool closed = false;
        QTimer::singleShot(0, pickerWindow(), [&closed, attempt] {
            auto* overlay = qobject_cast<capture::FreeFormScreenshot*>(QApplication::activeModalWidget());
            ASSERT_NE(overlay, nullptr);
            OverlayGuard guard{overlay};
            ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
            if (attempt % 2 == 0) {
                ASSERT_TRUE(xdotool({"mousemove", "330", "230", "click", "1"}));
            } else {
                // Only the release reaches the overlay, as when its press went to the window below.
                QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(330, 230));
            }
            closed = waitFor([overlay] { return !overlay->isVisible(); }, 5000);
            EXPECT_FALSE(overlay->copied());
        });
        pickerWindow()->freeFormButton()->click();
        EXPECT_TRUE(closed) << "attempt " << attempt;
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(CaptureTest, ALassoCutsTheBlockWhiteOutside) {
    item()->trigger();
    QTimer::singleShot(0, pickerWindow(), [this] { drawLasso(); });
    pickerWindow()->freeFormButton()->click();
    EXPECT_TRUE(lassoDrawn);

    // A right triangle with its right angle top-left over the red block.
    const QImage image = clipboardImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QSize logical = image.size() / ratio;
    EXPECT_GE(logical.width(), 50);
    EXPECT_LE(logical.width(), 64);
    // Inside, clear of the white rim along the two straight sides.
    EXPECT_EQ(image.pixelColor(qRound(12 * ratio), qRound(12 * ratio)), kRed);
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(image.width() - 10, image.height() - 10), QColor(Qt::white));
}

TEST_F(CaptureTest, ALassoFromOddDisplayPixelsCutsThePixelsUnderIt) {
    // A larger triangle across the red and blue blocks, every corner on an odd display pixel.
    lassoCorners = {device({320, 205}) + QPoint(1, 1), device({440, 205}) + QPoint(1, 1),
                    device({320, 295}) + QPoint(1, 1)};
    item()->trigger();
    QTimer::singleShot(0, pickerWindow(), [this] { drawLasso(); });
    pickerWindow()->freeFormButton()->click();
    ASSERT_TRUE(lassoDrawn);

    // The cut covers the trail's box; along a row well inside it (clear of the white rim) each pixel is the
    // desktop's own, the colour change exactly where the blue block begins.
    const QImage image = clipboardImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = QRegion(QPolygon(QList<QPoint>(lassoTrail.begin(), lassoTrail.end())), Qt::OddEvenFill)
                          .boundingRect();
    ASSERT_EQ(image.size(), box.size());
    const int row = device({0, 222}).y() + 1 - box.top();
    for (int x = device({370, 0}).x(); x < device({390, 0}).x(); ++x) {
        EXPECT_EQ(image.pixelColor(x - box.left(), row), x < blueStart() ? kRed : kBlue) << x;
    }
}

TEST_F(CaptureTest, ThePickerReadsTheDisplayPixelUnderThePointerAlsoAnOddOne) {
    item()->trigger();
    ColourPickerWindow* w = pickerWindow();
    ASSERT_TRUE(w->isPicking());
    // Display pixels either side of the blocks' boundaries, odd ones included.
    const int y = device({0, 250}).y() + 1;
    const int darkStart = device({460, 0}).x();
    const struct {
        int x;
        const char* hex;
    } cases[] = {{blueStart() - 1, "#FF0000"}, {blueStart(), "#0000FF"}, {blueStart() + 1, "#0000FF"},
                 {darkStart - 1, "#0000FF"},   {darkStart, "#050AC8"},   {darkStart + 1, "#050AC8"},
                 {blueStart() - 2, "#FF0000"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(moveToDevice({c.x, y}));
        EXPECT_TRUE(waitFor([w, &c] { return w->hexEdit()->text() == QLatin1String(c.hex); }))
            << c.x << ": " << w->hexEdit()->text().toStdString();
    }
}

}  // namespace
}  // namespace qg::shell::testing
