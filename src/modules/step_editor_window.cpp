/*
 * Builds the add or modify window for one step. It has a widget for each ModuleStep field, filled
 * from the given step, plus an element picker. reader_ turns the picker's pointer positions into
 * PickFill values, and applyPick writes those into the widgets. OK emits confirmed with a step
 * read back from the widgets, Cancel closes the window, and every hide emits hidden. The window
 * never writes back to the step it was built from.
 */
#include "modules/step_editor_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "modules/element_picker.h"
#include "modules/step_rows.h"

namespace qg::modules {

namespace {

// The object name lets findChild look the widget up by a fixed name.
QComboBox* choiceList(const QStringList& entries, const QString& chosen, const char* name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->addItems(entries);
    // Only an entry of the list can be chosen; any other text leaves the list without a choice.
    list->setCurrentIndex(list->findText(chosen));
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

QLineEdit* lineBox(const QString& text, const char* name, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPlainTextEdit* textBox(const QString& text, const char* name, QWidget* parent) {
    auto* box = new QPlainTextEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

// Qt::Window makes this its own top-level window, while owner still deletes it along with itself.
StepEditorWindow::StepEditorWindow(Mode mode, int stepNumber, const ModuleStep& step, QWidget* owner)
    : QWidget(owner, Qt::Window), mode_(mode) {
    setWindowTitle(mode == Mode::Add ? QStringLiteral("添加") : QStringLiteral("修改"));
    // The window starts at its minimum size and can only grow.
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    // A window without owner must not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    caption_ = new QLabel(stepCaption(stepNumber), this);
    caption_->setObjectName(QStringLiteral("stepCaption"));
    tag_ = lineBox(step.tag, "tagBox", this);
    // If a saved operation is not one of these three, the list shows no choice, and step() then
    // reads an empty operation.
    operation_ = choiceList({QStringLiteral("填写"), QStringLiteral("点击"), QStringLiteral("选择")},
                            step.operation, "operationList", this);
    value_ = lineBox(step.value, "valueBox", this);
    identifierKind_ = choiceList({QStringLiteral("name"), QStringLiteral("id")}, step.identifierKind,
                                 "identifierKindList", this);
    identifier_ = lineBox(step.identifier, "identifierBox", this);
    regexPrefix_ = textBox(step.regexPrefix, "regexPrefixBox", this);
    regexSuffix_ = textBox(step.regexSuffix, "regexSuffixBox", this);
    // Both the picker and the reader are children of the window and go away with it.
    picker_ = new ElementPicker(this);
    picker_->setObjectName(QStringLiteral("picker"));
    reader_ = new PickedElementReader(this);
    auto* note = new QLabel(QStringLiteral("（*）手工模式不需填写正则"), this);
    pickNote_ = new QLabel(this);
    pickNote_->setObjectName(QStringLiteral("pickNote"));
    // The note stays empty until a pick lands on an element that cannot be used.
    pickNote_->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(caption_);
    top->addStretch();
    top->addWidget(note);
    top->addWidget(picker_);

    // Column 0 holds the labels. The operation and identifier rows put a list in column 1 and a
    // box in column 2.
    auto* rows = new QGridLayout;
    const QStringList labels{QStringLiteral("标签："), QStringLiteral("操作："), QStringLiteral("标识："),
                             QStringLiteral("正则：")};
    for (int row = 0; row < labels.size(); ++row) {
        rows->addWidget(new QLabel(labels.at(row), this), row, 0, Qt::AlignTop);
    }
    rows->addWidget(tag_, 0, 1);
    rows->addWidget(operation_, 1, 1);
    rows->addWidget(value_, 1, 2);
    rows->addWidget(identifierKind_, 2, 1);
    rows->addWidget(identifier_, 2, 2);
    auto* regex = new QHBoxLayout;
    regex->addWidget(regexPrefix_);
    regex->addWidget(regexSuffix_);
    // The regex boxes span columns 1 and 2. Row 3's stretch gives them the extra height, and
    // column 2's stretch widens the value and identifier boxes.
    rows->addLayout(regex, 3, 1, 1, 2);
    rows->setColumnStretch(2, 1);
    rows->setRowStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    // The stretch on the note pushes the two buttons to the right.
    buttons->addWidget(pickNote_, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(rows, 1);
    layout->addLayout(buttons);

    // Each pointer move is read, and each resulting pick fills the widgets.
    connect(picker_, &ElementPicker::pointerMoved, reader_, &PickedElementReader::readAt);
    connect(reader_, &PickedElementReader::picked, this, &StepEditorWindow::applyPick);
    // The step is read at click time. OK does not close the window itself.
    connect(ok, &QPushButton::clicked, this, [this] { emit confirmed(this->step()); });
    // Closing hides the window, so hideEvent emits hidden here too.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

StepEditorWindow::~StepEditorWindow() = default;

// Emitted after the base handling on every hide, whether by Cancel, the title bar or the owner.
void StepEditorWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit hidden();
}

// The values are listed in ModuleStep's field order, the same order as the labels in
// module_text.cpp.
ModuleStep StepEditorWindow::step() const {
    return {operation_->currentText(),
            value_->text(),
            identifierKind_->currentText(),
            identifier_->text(),
            regexPrefix_->toPlainText(),
            regexSuffix_->toPlainText(),
            tag_->text()};
}

void StepEditorWindow::applyPick(const PickFill& fill) {
    // An identifier kind that is not in the list clears the choice.
    identifierKind_->setCurrentIndex(identifierKind_->findText(fill.identifierKind));
    identifier_->setText(fill.identifier);
    tag_->setText(fill.tag);
    // The operation changes only when the pick proposes one; otherwise the user's choice stays.
    if (fill.operation) {
        operation_->setCurrentIndex(operation_->findText(*fill.operation));
    }
    // An empty unusableTag clears the note, so a later usable pick removes an earlier warning.
    pickNote_->setText(
        fill.unusableTag.isEmpty()
            ? QString()
            : QStringLiteral("%1 元素不能用作步骤：请指向输入框、列表、按钮或编辑区").arg(fill.unusableTag));
}

}  // namespace qg::modules
