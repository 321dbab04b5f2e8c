#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "modules/current_module.h"
#include "modules/form_module.h"
#include "modules/step_editor_window.h"
#include "platform/dialogs.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qg::modules {

// The "模块管理" window: the user assembles a module's steps, saves it to a module file or loads one; both
// make it the current module. The window holds only its view; the current module belongs to the program.
class ModuleManagerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 466;
    static constexpr int kHeight = 341;
    // The step list: four visible columns, then the seven fields in zero-width ones.
    static constexpr int kFirstFieldColumn = 4;

    // A modeless window owned by owner; the open dialog starts in folder.
    ModuleManagerWindow(CurrentModule& current, platform::Dialogs& dialogs, QString folder, QWidget* owner);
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

    QTreeWidget* stepList() const { return steps_; }
    // The step editor opened last, until the next one replaces it; nullptr before the first.
    StepEditorWindow* editor() const { return editor_.get(); }

private:
    void openEditor(StepEditorWindow::Mode mode, int stepNumber, const ModuleStep& step);
    void writeStep(const ModuleStep& step);
    void appendRow(const ModuleStep& step);
    void fillRow(QTreeWidgetItem* row, const ModuleStep& step);
    void renumberRows();
    QTreeWidgetItem* selectedRow() const;

    CurrentModule& current_;
    platform::Dialogs& dialogs_;
    QString folder_;
    QLineEdit* name_;
    QButtonGroup* modes_;
    QComboBox* forumType_;
    QTreeWidget* steps_;
    std::unique_ptr<StepEditorWindow> editor_;
};

}  // namespace qg::modules
