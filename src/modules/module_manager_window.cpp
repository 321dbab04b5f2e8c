/*
 * Builds the module manager window, with a name field, mode radios, a step list and a forum-type
 * box. viewedModule reads their current contents back as a FormModule, and that one result serves
 * saving, change detection and recording. Each step row shows readable summary columns followed by
 * zero-width columns holding the step's raw fields, and steps are rebuilt only from those hidden
 * columns. savedView_ holds the view as last cleared, saved or loaded, and comparing it with
 * viewedModule tells whether closing would lose work. Steps are edited in one StepEditorWindow at
 * a time, which writes back by row id, while recorded page actions arrive from PageRecording.
 */
#include "modules/module_manager_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "modules/module_file.h"
#include "modules/module_saving.h"
#include "modules/page_recording.h"
#include "modules/step_rows.h"

namespace qg::modules {

namespace {

QPushButton* button(const QString& text, QWidget* parent) {
    return new QPushButton(text, parent);
}

// Each row carries an id of its own, so that an editor finds the row it was opened for wherever it moved.
constexpr int kRowIdRole = Qt::UserRole + 1;

}  // namespace

ModuleManagerWindow::ModuleManagerWindow(CurrentModule& current, platform::Dialogs& dialogs, QString folder,
                                         QWidget* owner, ModuleState* state, PageRecording* recording)
    : QWidget(owner, Qt::Window),
      current_(current),
      dialogs_(dialogs),
      folder_(std::move(folder)),
      state_(state),
      recording_(recording) {
    setWindowTitle(QStringLiteral("模块管理"));
    // Never smaller than its first size; larger when the user wants to see long steps.
    setMinimumSize(kWidth, kHeight);
    // A size stored by an earlier close wins. An invalid one, as before any window has closed,
    // falls back to the first size.
    resize(state_ != nullptr && state_->managerSize().isValid() ? state_->managerSize()
                                                                : QSize(kWidth, kHeight));

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("moduleName"));
    modes_ = new QButtonGroup(this);
    const QStringList modeTexts{QStringLiteral("手工"), QStringLiteral("半自动"), QStringLiteral("全自动")};
    auto* modeRow = new QHBoxLayout;
    // Each radio's id is its choice index, which modeOfChoice turns into the module's mode text
    // when the view is read.
    for (int choice = 0; choice < kModeChoiceCount; ++choice) {
        auto* radio = new QRadioButton(modeTexts.at(choice), this);
        modes_->addButton(radio, choice);
        modeRow->addWidget(radio);
    }
    modes_->button(2)->setToolTip(QStringLiteral(
        "F8 对数据表 Module/模块名称.csv 的每一行运行一次：步骤的值里用 {{列名}} 引用该行的值"));

    steps_ = new QTreeWidget(this);
    steps_->setObjectName(QStringLiteral("stepList"));
    steps_->setRootIsDecorated(false);
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headers{QStringLiteral("步骤"), QStringLiteral("操作"), QStringLiteral("标识"),
                        QStringLiteral("正则"), QStringLiteral("值")};
    // The numbered headers are added after the five summary headers and name the hidden raw-field
    // columns.
    for (int field = 1; field <= ModuleStep::kFieldCount; ++field) {
        headers.append(QString::number(field));
    }
    steps_->setHeaderLabels(headers);
    // With no stretching last section and a zero minimum, the field columns can be set to zero
    // width. They stay hidden while their texts remain readable by viewedModule.
    steps_->header()->setStretchLastSection(false);
    steps_->header()->setMinimumSectionSize(0);
    const int widths[kFirstFieldColumn] = {60, 60, 100, 100, 80};
    for (int column = 0; column < headers.size(); ++column) {
        // The summary columns get fixed widths, and every field column gets zero.
        steps_->setColumnWidth(column, column < kFirstFieldColumn ? widths[column] : 0);
    }

    forumType_ = new QComboBox(this);
    forumType_->setObjectName(QStringLiteral("forumType"));
    forumType_->addItems(forumTypeChoices());

    auto* add = button(QStringLiteral("添加"), this);
    auto* modify = button(QStringLiteral("修改"), this);
    auto* remove = button(QStringLiteral("删除"), this);
    record_ = button(QStringLiteral("录制"), this);
    record_->setObjectName(QStringLiteral("recordButton"));
    record_->setCheckable(true);
    // Without a recorder the button stays disabled; setRecording still guards against a null
    // recorder on its own.
    record_->setEnabled(recording_ != nullptr);
    record_->setToolTip(
        QStringLiteral("按下后，在右侧浏览器中的填写、选择、勾选和点击都成为步骤；再按一次停止"));
    auto* save = button(QStringLiteral("保存模块"), this);
    auto* load = button(QStringLiteral("载入模块"), this);
    auto* ok = button(QStringLiteral("确定"), this);
    auto* cancel = button(QStringLiteral("取消"), this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("模块名称："), this));
    nameRow->addWidget(name_, 1);
    nameRow->addLayout(modeRow);

    auto* stepButtons = new QVBoxLayout;
    stepButtons->addWidget(add);
    stepButtons->addWidget(modify);
    stepButtons->addWidget(remove);
    stepButtons->addSpacing(12);
    stepButtons->addWidget(record_);
    stepButtons->addStretch();
    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(steps_, 1);
    stepRow->addLayout(stepButtons);

    auto* forumRow = new QHBoxLayout;
    forumRow->addWidget(new QLabel(QStringLiteral("自动转换成附件："), this));
    forumRow->addWidget(forumType_);
    forumRow->addStretch();

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(save);
    bottomRow->addWidget(load);
    bottomRow->addStretch();
    bottomRow->addWidget(ok);
    bottomRow->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(stepRow, 1);
    layout->addLayout(forumRow);
    layout->addLayout(bottomRow);

    connect(add, &QPushButton::clicked, this, &ModuleManagerWindow::addStep);
    connect(modify, &QPushButton::clicked, this, &ModuleManagerWindow::modifyStep);
    connect(remove, &QPushButton::clicked, this, &ModuleManagerWindow::deleteStep);
    connect(save, &QPushButton::clicked, this, &ModuleManagerWindow::saveModule);
    connect(load, &QPushButton::clicked, this, &ModuleManagerWindow::loadModule);
    connect(ok, &QPushButton::clicked, this, &ModuleManagerWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(record_, &QPushButton::clicked, this, &ModuleManagerWindow::setRecording);
    if (recording_ != nullptr) {
        connect(recording_, &PageRecording::recorded, this, &ModuleManagerWindow::applyRecorded);
        // After a page change, only rows added from then on are handed to recordedChange as the
        // current page's rows.
        connect(recording_, &PageRecording::pageChanged, this,
                [this] { pageStart_ = steps_->topLevelItemCount(); });
    }

    // Clearing also sets savedView_, so a new window starts with no unsaved changes.
    clearView();
}

ModuleManagerWindow::~ModuleManagerWindow() = default;

void ModuleManagerWindow::clearView() {
    name_->clear();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is dropped
    // while every radio is cleared.
    modes_->setExclusive(false);
    for (QAbstractButton* radio : modes_->buttons()) {
        radio->setChecked(false);
    }
    modes_->setExclusive(true);
    // Index -1 shows no forum type, so viewedModule reads an empty forumType.
    forumType_->setCurrentIndex(-1);
    steps_->clear();
    if (editor_ != nullptr) {
        editor_->close();
    }
    // The baseline is taken after clearing, so the empty view counts as saved.
    savedView_ = viewedModule();
}

bool ModuleManagerWindow::hasUnsavedChanges() const {
    // An open editor counts as unsaved too, because its step has not reached the list yet.
    return viewedModule() != savedView_ || (editor_ != nullptr && editor_->isVisible());
}

void ModuleManagerWindow::closeEvent(QCloseEvent* event) {
    if (hasUnsavedChanges()) {
        const platform::MessageAnswer answer = platform::showMessage(
            dialogs_, this, QStringLiteral("模块的修改还没有保存，关闭后将丢失。要保存吗？"),
            QStringLiteral("模块管理"), platform::MessageButtons::YesNoCancel,
            platform::MessageIcon::Question);
        // Cancel keeps the window open. Yes keeps it open only when the save is refused. No closes
        // without saving.
        if (answer == platform::MessageAnswer::Cancel ||
            (answer == platform::MessageAnswer::Yes && !saveModule())) {
            event->ignore();  // the user stays with the window, or mends what the refusal names
            return;
        }
    }
    if (editor_ != nullptr) {
        editor_->close();  // a step it would confirm later would have nowhere to go
    }
    // Every accepted close ends recording. When nothing is being recorded, the call only brings
    // the button back in line.
    setRecording(false);
    if (state_ != nullptr) {
        // The size is stored only on an accepted close, and the next window's constructor reads it
        // back.
        state_->setManagerSize(size());
    }
    event->accept();
}

FormModule ModuleManagerWindow::viewedModule() const {
    FormModule module;
    module.name = name_->text();
    module.mode = modeOfChoice(modes_->checkedId());
    module.forumType = forumType_->currentText();
    for (int index = 0; index < steps_->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = steps_->topLevelItem(index);
        QStringList fields;
        for (int field = 0; field < ModuleStep::kFieldCount; ++field) {
            // Steps come from the hidden field columns, never from the summary texts, so the saved
            // data does not depend on how a row is summarized.
            fields.append(row->text(kFirstFieldColumn + field));
        }
        module.steps.append(ModuleStep::fromFields(fields, 0));
    }
    return module;
}

void ModuleManagerWindow::addStep() {
    // The new step's number is one past the last row, and the editor starts from an empty step.
    openEditor(StepEditorWindow::Mode::Add, steps_->topLevelItemCount() + 1, ModuleStep());
}

void ModuleManagerWindow::modifyStep() {
    QTreeWidgetItem* row = selectedRow();
    if (row == nullptr) {
        return;  // nothing to read or to write
    }
    // The step is read back through viewedModule at the row's index, so the editor sees the raw
    // fields exactly as stored. The row goes along so that its id can be found again after rows
    // move.
    openEditor(StepEditorWindow::Mode::Modify, steps_->indexOfTopLevelItem(row) + 1,
               viewedModule().steps.at(steps_->indexOfTopLevelItem(row)), row);
}

void ModuleManagerWindow::deleteStep() {
    if (QTreeWidgetItem* row = selectedRow()) {
        // takeTopLevelItem detaches the row and hands over ownership, and the temporary unique_ptr
        // deletes it at once. The rows after it are then renumbered.
        std::unique_ptr<QTreeWidgetItem>(steps_->takeTopLevelItem(steps_->indexOfTopLevelItem(row)));
        renumberRows();
    }
}

bool ModuleManagerWindow::saveModule() {
    const ModuleSaveResult result = modules::saveModule(viewedModule(), folder_, current_);
    const bool refused = result.outcome == ModuleSaveResult::Outcome::Refused;
    // Any outcome other than Refused makes this view the new baseline, so closing will not ask
    // again.
    if (!refused) {
        savedView_ = viewedModule();
    }
    if (result.outcome == ModuleSaveResult::Outcome::Saved && state_ != nullptr) {
        // Only a real save records the file as the last module; the path is built from the name
        // that was just saved.
        state_->setLastModule(moduleFilePath(folder_, savedView_.name));
    }
    // The message is shown whatever the outcome, and only a refusal gets the warning icon.
    platform::showMessage(dialogs_, this, result.message, {}, platform::MessageButtons::Ok,
                          refused ? platform::MessageIcon::Warning : platform::MessageIcon::None);
    return !refused;
}

void ModuleManagerWindow::loadModule() {
    const QString path = dialogs_.chooseOpenFile(
        this,
        {QStringLiteral("载入模块"), folder_, QStringLiteral("模块文件 (*.wmk)"), QStringLiteral("wmk")});
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty()) {
        return;
    }
    const std::optional<FormModule> module = modules::loadModule(path, current_);
    // On failure the view is left as it was, unsaved changes included.
    if (!module) {
        platform::showMessage(dialogs_, this, QStringLiteral("无法读取模块文件：%1").arg(path), {},
                              platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        return;
    }
    if (QAbstractButton* radio = modes_->button(choiceOfMode(module->mode))) {
        radio->setChecked(true);
    }
    // findText gives -1 for a forum type the box does not list, which leaves the box empty.
    forumType_->setCurrentIndex(forumType_->findText(module->forumType));
    steps_->clear();
    for (const ModuleStep& step : module->steps) {
        appendRow(step);
    }
    name_->setText(module->name);
    // The loaded module becomes the baseline, so it does not count as unsaved.
    savedView_ = viewedModule();
    if (state_ != nullptr) {
        state_->setLastModule(path);
    }
}

void ModuleManagerWindow::accept() {
    // A refused module stays in the window, so that the user can mend the field the message names.
    if (saveModule()) {
        // close() runs closeEvent, which also stops recording and stores the window size.
        close();
    }
}

void ModuleManagerWindow::setRecording(bool on) {
    // A request that matches the current state, or any request without a recorder, only resets the
    // button's check, because the click has already toggled it.
    if (recording_ == nullptr || on == recording_->isRecording()) {
        record_->setChecked(recording_ != nullptr && recording_->isRecording());
        return;
    }
    if (on) {
        // start answers with a refusal message, which is empty when recording began. On a refusal
        // the button is unchecked again.
        if (const QString refused = recording_->start(); !refused.isEmpty()) {
            record_->setChecked(false);
            platform::showMessage(dialogs_, this, refused, QStringLiteral("录制"),
                                  platform::MessageButtons::Ok, platform::MessageIcon::Warning);
            return;
        }
        // Rows that exist before recording starts are never handed over as the current page's
        // rows.
        pageStart_ = steps_->topLevelItemCount();
    } else {
        recording_->stop();
    }
    record_->setChecked(on);
    record_->setText(on ? QStringLiteral("停止录制") : QStringLiteral("录制"));
}

bool ModuleManagerWindow::isRecording() const {
    return recording_ != nullptr && recording_->isRecording();
}

void ModuleManagerWindow::applyRecorded(const RecordedAction& action) {
    // Rows the user deleted meanwhile may have taken the page's first rows with them.
    pageStart_ = qMin<qsizetype>(pageStart_, steps_->topLevelItemCount());
    // recordedChange gets every current step and the first row of the current page. It answers
    // whether the action appends, replaces or removes a row, and at which index.
    const StepListChange change = recordedChange(viewedModule().steps, pageStart_, action);
    switch (change.kind) {
        case StepListChange::Kind::Append:
            appendRow(change.step);
            // The new row is scrolled into view, so each recorded step is visible as it arrives.
            steps_->scrollToItem(steps_->topLevelItem(steps_->topLevelItemCount() - 1));
            break;
        case StepListChange::Kind::Replace:
            fillRow(steps_->topLevelItem(static_cast<int>(change.index)), change.step);
            break;
        case StepListChange::Kind::Remove:
            // The removed row is detached and deleted at once, as in deleteStep, and later
            // captions move up.
            std::unique_ptr<QTreeWidgetItem>(steps_->takeTopLevelItem(static_cast<int>(change.index)));
            renumberRows();
            break;
        case StepListChange::Kind::None:
            break;
    }
}

void ModuleManagerWindow::openEditor(StepEditorWindow::Mode mode, int stepNumber, const ModuleStep& step,
                                     QTreeWidgetItem* row) {
    // Every opening makes the editor afresh; it stays above the manager and goes with it.
    delete editor_.data();
    editor_ = new StepEditorWindow(mode, stepNumber, step, this);
    if (state_ != nullptr) {
        if (state_->editorSize().isValid()) {
            editor_->resize(state_->editorSize());
        }
        connect(editor_.data(), &StepEditorWindow::hidden, this,
                [this, editor = editor_.data()] { state_->setEditorSize(editor->size()); });
    }
    // An id of 0 stands for no row: rowWithId never matches it, so a modify without a row finds
    // nothing to write to.
    editedRow_ = row != nullptr ? row->data(0, kRowIdRole).toULongLong() : 0;
    connect(editor_.data(), &StepEditorWindow::confirmed, this, &ModuleManagerWindow::writeStep);
    editor_->show();
}

void ModuleManagerWindow::writeStep(const ModuleStep& step) {
    if (editor_ == nullptr) {
        return;
    }
    // An added step always goes to the end of the list, whatever step number the editor showed.
    if (editor_->mode() == StepEditorWindow::Mode::Add) {
        appendRow(step);
    } else if (QTreeWidgetItem* row = rowWithId(editedRow_)) {
        // The row the editor was opened for, whichever row is selected now.
        fillRow(row, step);
    } else {
        // The edited row may have been deleted while the editor was open, by the user or by a
        // recorded removal.
        platform::showMessage(dialogs_, editor_.data(), QStringLiteral("要修改的步骤已不在步骤列表中"), {},
                              platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        return;  // the editor stays open with what the user entered
    }
    // Closing after the write means this step no longer counts as unsaved.
    editor_->close();
}

void ModuleManagerWindow::appendRow(const ModuleStep& step) {
    auto* row = new QTreeWidgetItem(steps_);
    // Ids come from a counter that only grows and is never reset by clearView, so an old editor
    // cannot match a newer row.
    row->setData(0, kRowIdRole, nextRowId_++);
    fillRow(row, step);
    // Every caption is renewed so that it matches its place in the list.
    renumberRows();
}

QTreeWidgetItem* ModuleManagerWindow::rowWithId(quint64 id) const {
    // An id of 0 ends the search before any row is compared.
    for (int index = 0; id != 0 && index < steps_->topLevelItemCount(); ++index) {
        if (steps_->topLevelItem(index)->data(0, kRowIdRole).toULongLong() == id) {
            return steps_->topLevelItem(index);
        }
    }
    return nullptr;
}

void ModuleManagerWindow::fillRow(QTreeWidgetItem* row, const ModuleStep& step) {
    // The number shown is the row's current index plus one, so the third row reads as step 3.
    const StepRowTexts texts = stepRowTexts(step, steps_->indexOfTopLevelItem(row) + 1);
    row->setText(0, texts.step);
    row->setText(1, texts.operation);
    row->setText(2, texts.identifier);
    row->setText(3, texts.regex);
    row->setText(4, step.value);
    // The tooltip shows the whole value when the 80-pixel column cuts it off.
    row->setToolTip(4, step.value);
    const QStringList fields = step.fields();
    for (int field = 0; field < ModuleStep::kFieldCount; ++field) {
        // The raw fields go into the zero-width columns that viewedModule reads back.
        row->setText(kFirstFieldColumn + field, fields.at(field));
    }
}

void ModuleManagerWindow::renumberRows() {
    // Every row's caption is its place in the list, whatever was added, changed or removed before it.
    for (int index = 0; index < steps_->topLevelItemCount(); ++index) {
        steps_->topLevelItem(index)->setText(0, stepCaption(index + 1));
    }
}

QTreeWidgetItem* ModuleManagerWindow::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = steps_->selectedItems();
    // With single selection there is at most one selected row, and with none there is nothing to
    // act on.
    return selected.isEmpty() ? nullptr : selected.first();
}

}  // namespace qg::modules
