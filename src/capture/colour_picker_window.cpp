#include "capture/colour_picker_window.h"

#include <QFont>
#include <QFontMetrics>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "capture/colour_notations.h"
#include "capture/desktop_snapshot.h"
#include "capture/free_form_screenshot.h"
#include "capture/region_screenshot.h"

namespace qg::capture {

namespace {

constexpr int kSampleIntervalMs = 100;

// Labels draw no background of their own: the window shows through.
QLabel* transparentLabel(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

ColourPickerWindow::ColourPickerWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("屏幕取色截图工具"));
    setObjectName(QStringLiteral("屏幕取色截图工具"));
    // A window without an owner: closing the main window must still end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    move(50, 50);
    // The controls' places are made for the small dialog font of the desktop's default GUI font.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    // The edit boxes take the widest value whole ("255，255，255" in the RGB box); what lies right of them
    // moves over by what they grow, at any scale and font.
    const int widest = QFontMetrics(small).horizontalAdvance(QStringLiteral("255，255，255")) + 12;
    const int grow = std::max(0, widest - 80);
    setFixedSize(238 + grow, 222);

    // Six names beside six edit boxes 24 pixels apart.
    const char* names[6] = {"颜色值：", "RGB 值：", "红  色：", "绿  色：", "蓝  色：", "十六位："};
    const char* objectNames[6] = {"颜色值", "RGB值", "红色", "绿色", "蓝色", "十六位"};
    for (int i = 0; i < 6; ++i) {
        transparentLabel(this, QString::fromUtf8(names[i]), QRect(8, 10 + 24 * i, 48, 20));
        edits_[i] = new QLineEdit(this);
        edits_[i]->setGeometry(56, 8 + 24 * i, 80 + grow, 20);
        edits_[i]->setObjectName(QString::fromUtf8(objectNames[i]));
    }

    swatch_ = new QLabel(this);
    swatch_->setObjectName(QStringLiteral("swatch"));
    swatch_->setGeometry(152 + grow, 8, 56, 48);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);

    // The two hints get a little more room than their places had, so that no line is cut off.
    hint_ = transparentLabel(this, {}, QRect(144 + grow, 64, 92, 24));
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setWordWrap(true);
    toggle_ = new QPushButton(this);
    toggle_->setObjectName(QStringLiteral("toggle"));
    toggle_->setGeometry(152 + grow, 96, 64, 24);
    region_ = new QPushButton(QStringLiteral("普通截图"), this);
    region_->setObjectName(QStringLiteral("普通截图"));
    region_->setGeometry(152 + grow, 124, 64, 24);
    freeForm_ = new QPushButton(QStringLiteral("vista截图"), this);
    freeForm_->setObjectName(QStringLiteral("vista截图"));
    freeForm_->setGeometry(152 + grow, 152, 64, 24);
    QLabel* freeFormHint = transparentLabel(this, QStringLiteral("vista截图：按住鼠标左键选取截取的区域"),
                                            QRect(16, 156, 128, 40));
    freeFormHint->setWordWrap(true);

    sampler_ = new QTimer(this);
    sampler_->setInterval(kSampleIntervalMs);
    connect(sampler_, &QTimer::timeout, this, &ColourPickerWindow::sample);
    connect(toggle_, &QPushButton::clicked, this, &ColourPickerWindow::togglePicking);
    connect(region_, &QPushButton::clicked, this, &ColourPickerWindow::regionScreenshot);
    connect(freeForm_, &QPushButton::clicked, this, &ColourPickerWindow::freeFormScreenshot);
    setPicking(true);
}

void ColourPickerWindow::togglePicking() {
    setPicking(toggle_->text() == pickingTexts(false).toggleCaption);
}

bool ColourPickerWindow::isPicking() const {
    return sampler_->isActive();
}

void ColourPickerWindow::setPicking(bool on) {
    const PickingTexts texts = pickingTexts(on);
    toggle_->setText(texts.toggleCaption);
    hint_->setText(texts.hint);
    // A hidden window reads nothing from the screen: sampling begins when it is shown.
    if (on && isVisible()) {
        sampler_->start();
    } else if (!on) {
        sampler_->stop();
    }
}

void ColourPickerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (toggle_->text() == pickingTexts(true).toggleCaption) {
        sampler_->start();
    }
}

void ColourPickerWindow::hideEvent(QHideEvent* event) {
    sampler_->stop();
    QWidget::hideEvent(event);
}

void ColourPickerWindow::sample() {
    if (const std::optional<QColor> colour = screenPixel(devicePointer())) {
        showColour(*colour);
    }
}

void ColourPickerWindow::showColour(QColor colour) {
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, colour);
    swatch_->setPalette(palette);
    const ColourNotations n = notationsOf(colour);
    const QString texts[6] = {n.value, n.rgb, n.red, n.green, n.blue, n.hex};
    for (int i = 0; i < 6; ++i) {
        edits_[i]->setText(texts[i]);
    }
}

void ColourPickerWindow::regionScreenshot() {
    RegionScreenshot::run({});
}

void ColourPickerWindow::freeFormScreenshot() {
    FreeFormScreenshot::run({});
}

}  // namespace qg::capture
