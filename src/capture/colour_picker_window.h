#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qg::capture {

// "屏幕取色截图工具": while picking is on it reads the screen pixel under the pointer ten times a second
// and writes its colour as a swatch and in six notations; its buttons start the two screenshot tools.
class ColourPickerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ColourPickerWindow(QWidget* parent = nullptr);

    // The toggle button's and Alt+F's action: picking on or off, named by the toggle's caption.
    void togglePicking();
    bool isPicking() const;
    // Shows the colour (what a sampler tick does with the pixel it read).
    void showColour(QColor colour);

    QLineEdit* valueEdit() const { return edits_[0]; }
    QLineEdit* rgbEdit() const { return edits_[1]; }
    QLineEdit* redEdit() const { return edits_[2]; }
    QLineEdit* greenEdit() const { return edits_[3]; }
    QLineEdit* blueEdit() const { return edits_[4]; }
    QLineEdit* hexEdit() const { return edits_[5]; }
    QLabel* swatch() const { return swatch_; }
    QLabel* hint() const { return hint_; }
    QPushButton* toggleButton() const { return toggle_; }
    QPushButton* regionButton() const { return region_; }
    QPushButton* freeFormButton() const { return freeForm_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sample();
    void setPicking(bool on);
    void regionScreenshot();
    void freeFormScreenshot();

    QLineEdit* edits_[6];
    QLabel* swatch_;
    QLabel* hint_;
    QPushButton* toggle_;
    QPushButton* region_;
    QPushButton* freeForm_;
    QTimer* sampler_;
};

}  // namespace qg::capture
