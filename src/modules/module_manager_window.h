#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "modules/current_module.h"
#include "modules/form_module.h"
#include "modules/module_state.h"
#include "modules/step_editor_window.h"
#include "modules/step_recording.h"
#include "platform/dialogs.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qg::modules {

class PageRecording;

// The "模块管理" window: the user assembles a module's steps, saves it to a module file or loads one; both
// make it the current module. The window holds only its view; the current module belongs to the program.
class ModuleManagerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 466;
    static constexpr int kHeight = 341;
    // The step list: five visible columns (the fourth the step's value), then the seven fields in
    // zero-width ones.
    static constexpr int kFirstFieldColumn = 5;

    // A modeless window owned by owner; the open dialog starts in folder. With a state, the window and its
    // editors keep the sizes the user gives them, and the module saved or loaded is remembered as the last.
    // With a recording, the 录制 button turns what the user does in the right-hand browser into steps.
    ModuleManagerWindow(CurrentModule& current, platform::Dialogs& dialogs, QString folder, QWidget* owner,
                        ModuleState* state = nullptr, PageRecording* recording = nullptr);
    ~ModuleManagerWindow() override;

    // Empties name, mode, forum type and steps, as every opening shows them.
    void clearView();
    // The module the view describes.
    FormModule viewedModule() const;

    // The buttons.
    void addStep();
    void modifyStep();
    void deleteStep();
    // False when the module was refused (then nothing became current).
    bool saveModule();
    void loadModule();
    void accept();
    // 录制: on or off.
    void setRecording(bool on);
    bool isRecording() const;

    QTreeWidget* stepList() const { return steps_; }
    // The step editor opened last, until the next one replaces it; nullptr before the first.
    StepEditorWindow* editor() const { return editor_.data(); }
    // Whether the view holds what was not saved or loaded: changed steps or fields, or an open editor.
    bool hasUnsavedChanges() const;

protected:
    // Asks before the unsaved view is thrown away; the editor goes with the window.
    void closeEvent(QCloseEvent* event) override;

private:
    void openEditor(StepEditorWindow::Mode mode, int stepNumber, const ModuleStep& step,
                    QTreeWidgetItem* row = nullptr);
    void writeStep(const ModuleStep& step);
    void appendRow(const ModuleStep& step);
    void fillRow(QTreeWidgetItem* row, const ModuleStep& step);
    void renumberRows();
    QTreeWidgetItem* selectedRow() const;
    QTreeWidgetItem* rowWithId(quint64 id) const;
    void applyRecorded(const RecordedAction& action);

    CurrentModule& current_;
    platform::Dialogs& dialogs_;
    QString folder_;
    ModuleState* state_;
    QLineEdit* name_;
    QButtonGroup* modes_;
    QComboBox* forumType_;
    QTreeWidget* steps_;
    QPushButton* record_;
    PageRecording* recording_;
    qsizetype pageStart_ = 0;            // the first row recorded on the right-hand browser's current page
    QPointer<StepEditorWindow> editor_;  // a child window: closed and destroyed with the manager
    quint64 editedRow_ = 0;              // the id of the row a 修改 editor writes into
    quint64 nextRowId_ = 1;
    FormModule savedView_;  // the view as last saved, loaded or emptied
};

}  // namespace qg::modules
