#pragma once

#include <QWidget>

#include "modules/element_pick.h"
#include "modules/form_module.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qg::modules {

class ElementPicker;
class PickedElementReader;

// The window in which one step is entered ("添加") or changed ("修改"): its seven fields, and the element
// picker that fills how to find the element. It only edits; the module manager decides where 确定 writes.
class StepEditorWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };
    static constexpr int kWidth = 437;
    static constexpr int kHeight = 286;

    // A window titled by the mode, captioned 第n步, filled from step. With an owner it stays above the
    // owner and goes with it.
    StepEditorWindow(Mode mode, int stepNumber, const ModuleStep& step, QWidget* owner = nullptr);
    ~StepEditorWindow() override;

    Mode mode() const { return mode_; }
    // The step as the controls show it; a list with nothing chosen gives empty text.
    ModuleStep step() const;
    // What the picker read from the element under the pointer.
    void applyPick(const PickFill& fill);

    ElementPicker* picker() const { return picker_; }

signals:
    // 确定 was pressed; the receiver writes the step and closes the window.
    void confirmed(const ModuleStep& step);
    // The window was closed or hidden.
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Mode mode_;
    QLabel* caption_;
    QLineEdit* tag_;
    QComboBox* operation_;
    QLineEdit* value_;
    QComboBox* identifierKind_;
    QLineEdit* identifier_;
    QPlainTextEdit* regexPrefix_;
    QPlainTextEdit* regexSuffix_;
    ElementPicker* picker_;
    PickedElementReader* reader_;
    QLabel* pickNote_;  // names a picked element that no step can use
};

}  // namespace qg::modules
