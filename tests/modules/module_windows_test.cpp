// The module manager and the step editor driven as a user does, with dialogs answered by the test: steps
// added, changed and deleted, saves and loads, and what becomes the current module.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "common/gbk_text.h"
#include "modules/element_picker.h"
#include "modules/module_manager_window.h"
#include "modules/module_text.h"
#include "modules/step_editor_window.h"
#include "platform/qt_dialogs.h"
#include "scripted_dialogs.h"
#include "test_files.h"
#include "utf8_text.h"

namespace {

using namespace qg::modules;
using qg::testing::fileBytes;
using qg::testing::folderEntries;
using qg::testing::putFileBytes;
using qg::testing::u8;

// Builds a ModuleStep from UTF-8 literals in brace order: operation, value, identifier kind,
// identifier, regex prefix, regex suffix, tag. This is the same order that enter() fills the
// editor's controls.
ModuleStep step(const char* operation, const char* value, const char* kind, const char* identifier,
                const char* prefix, const char* suffix, const char* tag) {
    return {u8(operation), u8(value), u8(kind), u8(identifier), u8(prefix), u8(suffix), u8(tag)};
}

// Returns the first push button in findChildren order whose text equals the UTF-8 caption. The
// search covers every descendant, so an editor window parented to the manager is searched along
// with the manager. When no button matches, it records a non-fatal failure and returns null.
QPushButton* buttonOf(QWidget* window, const char* text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == u8(text)) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// A missing button has already been reported by buttonOf, so the click is simply skipped and the
// test goes on.
void click(QWidget* window, const char* text) {
    if (QPushButton* button = buttonOf(window, text)) {
        button->click();
    }
}

// Looks a control up by object name. A miss is only an EXPECT failure, so the null pointer is
// still returned to the caller.
template <typename T>
T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types a step into the editor's controls as a user would.
void enter(StepEditorWindow* editor, const ModuleStep& step) {
    // findText gives -1 for text that is not in the list, and setCurrentIndex(-1) leaves the combo
    // box with no selection. An empty step therefore chooses nothing.
    auto choose = [](QComboBox* list, const QString& text) { list->setCurrentIndex(list->findText(text)); };
    choose(child<QComboBox>(editor, "operationList"), step.operation);
    child<QLineEdit>(editor, "valueBox")->setText(step.value);
    choose(child<QComboBox>(editor, "identifierKindList"), step.identifierKind);
    child<QLineEdit>(editor, "identifierBox")->setText(step.identifier);
    child<QPlainTextEdit>(editor, "regexPrefixBox")->setPlainText(step.regexPrefix);
    child<QPlainTextEdit>(editor, "regexSuffixBox")->setPlainText(step.regexSuffix);
    child<QLineEdit>(editor, "tagBox")->setText(step.tag);
}

// Each test gets a fresh temporary root with an empty Module subfolder and a shown manager window.
// The window is wired to the fixture's current module and scripted dialogs, so the test can answer
// questions and read every message shown.
class ModuleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The manager is handed the Module folder. The saving tests then look both inside it and,
        // for a name like "../x", in the root beside it.
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("Module")));
        manager = std::make_unique<ModuleManagerWindow>(current, dialogs, folder(), nullptr);
        manager->show();
    }
    // Drops the window, and the editor parented to it, at the end of each test.
    void TearDown() override { manager.reset(); }

    QString folder() const { return root_.path() + QStringLiteral("/Module"); }

    // 添加 with the step typed in, then 确定.
    void addStep(const ModuleStep& step) {
        click(manager.get(), "添加");
        ASSERT_NE(manager->editor(), nullptr);
        enter(manager->editor(), step);
        click(manager->editor(), "确定");
        // A hidden editor after 确定 is how the test knows the step was accepted rather than refused
        // with a message.
        EXPECT_FALSE(manager->editor()->isVisible());
    }
    // Makes the given top-level row current. This is the row that 修改 and 删除 act on.
    void select(int row) { manager->stepList()->setCurrentItem(manager->stepList()->topLevelItem(row)); }

    // Every row: the four visible columns, then the seven fields.
    QList<QStringList> rows() const {
        // Reads the text of every column, including the zero-width field columns. This lets a row
        // be compared whole against row().
        QList<QStringList> all;
        QTreeWidget* list = manager->stepList();
        for (int index = 0; index < list->topLevelItemCount(); ++index) {
            QStringList texts;
            for (int column = 0; column < list->columnCount(); ++column) {
                texts.append(list->topLevelItem(index)->text(column));
            }
            all.append(texts);
        }
        return all;
    }
    // Builds the expected row: caption, operation, kind=identifier, prefix————suffix, value, then
    // the step's seven fields. For pick this gives "id=city" and "<p>————</p>". For an empty step
    // it gives "=" and "————".
    static QStringList row(const char* caption, const ModuleStep& step) {
        return QStringList{u8(caption), step.operation, step.identifierKind + u'=' + step.identifier,
                           step.regexPrefix + u8("————") + step.regexSuffix, step.value} +
               step.fields();
    }
    // Returns the text of the first checked mode radio button, or an empty string when none is
    // checked, as in a new or cleared window.
    QString checkedMode() const {
        for (QRadioButton* radio : manager->findChildren<QRadioButton*>()) {
            if (radio->isChecked()) {
                return radio->text();
            }
        }
        return {};
    }

    // Sample steps: fill types a value, pick has a regex prefix and suffix, and send has an empty
    // value. Together they exercise every visible column.
    const ModuleStep fill = step("填写", "hello", "name", "user", "", "", "INPUT");
    const ModuleStep pick = step("选择", "2", "id", "city", "<p>", "</p>", "SELECT");
    const ModuleStep send = step("点击", "", "id", "send", "", "", "INPUT");

    // Removed with everything saved into it when the fixture is destroyed.
    QTemporaryDir root_;
    CurrentModule current;
    qg::testing::ScriptedDialogs dialogs;
    std::unique_ptr<ModuleManagerWindow> manager;
};

TEST_F(ModuleManagerTest, TheWindowsHaveTheirTitlesAndSizes) {
    EXPECT_EQ(manager->windowTitle(), u8("模块管理"));
    EXPECT_EQ(manager->size(), QSize(466, 341));
    const QStringList headers{u8("步骤"), u8("操作"), u8("标识"), u8("正则"), u8("值"), "1",
                              "2",        "3",        "4",        "5",        "6",      "7"};
    QTreeWidget* list = manager->stepList();
    ASSERT_EQ(list->columnCount(), headers.size());
    // The seven numbered columns have width 0. They hold the raw fields without showing them.
    const QList<int> widths{60, 60, 100, 100, 80, 0, 0, 0, 0, 0, 0, 0};
    for (int column = 0; column < headers.size(); ++column) {
        EXPECT_EQ(list->headerItem()->text(column), headers.at(column));
        EXPECT_EQ(list->columnWidth(column), widths.at(column)) << column;
    }
    // A new window has no forum type and no mode chosen.
    EXPECT_EQ(child<QComboBox>(manager.get(), "forumType")->currentText(), QString());
    EXPECT_EQ(checkedMode(), QString());

    click(manager.get(), "添加");
    StepEditorWindow* editor = manager->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u8("添加"));
    EXPECT_EQ(editor->size(), QSize(437, 286));
    // A window of its own that stays above the manager and goes with it.
    EXPECT_EQ(editor->parentWidget(), manager.get());
    // A top-level window that still has the manager as parent. Being non-modal lets the tests
    // select and delete rows in the manager while it is open.
    EXPECT_TRUE(editor->isWindow());
    EXPECT_FALSE(editor->isModal());
    // The caption is the number the new step will get, which is the current row count plus one, so
    // 1 for an empty list.
    EXPECT_EQ(child<QLabel>(editor, "stepCaption")->text(), u8("第1步"));
    EXPECT_EQ(editor->picker()->size(), QSize(34, 34));
    EXPECT_EQ(editor->step(), ModuleStep());
}

TEST_F(ModuleManagerTest, DeletingTheSecondOfThreeStepsRenumbersTheRest) {
    addStep(fill);
    addStep(ModuleStep());  // nothing entered: seven empty fields
    addStep(send);
    ASSERT_EQ(rows(),
              (QList<QStringList>{row("第1步", fill), row("第2步", ModuleStep()), row("第3步", send)}));
    select(1);
    click(manager.get(), "删除");
    // After row 2 goes, send moves up and its caption is recomputed from 第3步 to 第2步.
    EXPECT_EQ(rows(), (QList<QStringList>{row("第1步", fill), row("第2步", send)}));
}

TEST_F(ModuleManagerTest, ModifyingWritesTheRowTheEditorWasOpenedFor) {
    addStep(fill);
    addStep(pick);
    addStep(send);
    select(1);
    click(manager.get(), "修改");
    StepEditorWindow* editor = manager->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u8("修改"));
    // The caption names the row being modified, not the next free number.
    EXPECT_EQ(child<QLabel>(editor, "stepCaption")->text(), u8("第2步"));
    EXPECT_EQ(editor->step(), pick);  // filled from the row's fields

    child<QLineEdit>(editor, "valueBox")->setText(QStringLiteral("5"));
    // The editor writes back into the row it was opened for (row 2), not the row selected when 确定
    // is pressed.
    select(2);  // another row gets selected while the editor is open
    click(editor, "确定");
    ModuleStep changed = pick;
    changed.value = QStringLiteral("5");
    EXPECT_EQ(rows(), (QList<QStringList>{row("第1步", fill), row("第2步", changed), row("第3步", send)}));
    EXPECT_FALSE(editor->isVisible());

    // The row moved up after a delete above it: the editor still finds it.
    select(1);
    click(manager.get(), "修改");
    select(0);
    click(manager.get(), "删除");
    child<QLineEdit>(manager->editor(), "valueBox")->setText(QStringLiteral("7"));
    click(manager->editor(), "确定");
    changed.value = QStringLiteral("7");
    EXPECT_EQ(rows(), (QList<QStringList>{row("第1步", changed), row("第2步", send)}));

    // Its row deleted meanwhile: the editor says so and keeps what was entered.
    select(1);
    click(manager.get(), "修改");
    click(manager.get(), "删除");
    click(manager->editor(), "确定");
    EXPECT_TRUE(manager->editor()->isVisible());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u8("要修改的步骤已不在步骤列表中")});
    EXPECT_EQ(rows(), QList<QStringList>{row("第1步", changed)});
}

TEST_F(ModuleManagerTest, WithoutASelectedRowModifyAndDeleteDoNothing) {
    addStep(fill);
    addStep(send);
    manager->stepList()->clearSelection();
    // Records whichever editor exists before the clicks, to prove that 修改 with no selection
    // neither opens nor replaces one.
    StepEditorWindow* before = manager->editor();
    click(manager.get(), "修改");
    click(manager.get(), "删除");
    EXPECT_EQ(manager->editor(), before);
    EXPECT_EQ(rows(), (QList<QStringList>{row("第1步", fill), row("第2步", send)}));

    // A modification whose row lost its selection still writes into that row.
    select(0);
    click(manager.get(), "修改");
    manager->stepList()->clearSelection();
    child<QLineEdit>(manager->editor(), "valueBox")->setText(QStringLiteral("changed"));
    click(manager->editor(), "确定");
    EXPECT_FALSE(manager->editor()->isVisible());
    ModuleStep changed = fill;
    changed.value = QStringLiteral("changed");
    EXPECT_EQ(rows(), (QList<QStringList>{row("第1步", changed), row("第2步", send)}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ModuleManagerTest, SavingMakesTheModuleCurrentAndWritesItsFile) {
    child<QLineEdit>(manager.get(), "moduleName")->setText(u8("登录"));
    // Radio index 1 is saved as mode "2" and forum index 1 as "discuz论坛". The text is the header
    // "mode|$|forum|@|", then each step as "|$|" followed by its seven fields joined by "|$|".
    manager->findChildren<QRadioButton*>().at(1)->click();  // 半自动
    child<QComboBox>(manager.get(), "forumType")->setCurrentIndex(1);
    addStep(fill);
    addStep(pick);
    click(manager.get(), "保存模块");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u8("保存成功")});
    const QString text =
        u8("2|$|discuz论坛|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT|$|选择|$|2|$|id|$|city|$|<p>|$|</"
           "p>|$|SELECT");
    EXPECT_EQ(current.text(), text);
    // The file is named after the module name plus ".wmk" in the Module folder. Its bytes are the
    // same text encoded as GBK.
    EXPECT_EQ(fileBytes(folder() + u8("/登录.wmk")), qg::text::toGbk(text));
    // 保存模块 saves but leaves the window open, unlike 确定.
    EXPECT_TRUE(manager->isVisible());
}

TEST_F(ModuleManagerTest, SavingWithNoModeAndNoStepsWritesTheBareHeader) {
    child<QLineEdit>(manager.get(), "moduleName")->setText(QStringLiteral("empty"));
    click(manager.get(), "确定");  // saves, then closes
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u8("保存成功")});
    // With no mode, no forum type and no steps, only the two separators remain.
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/empty.wmk")), QByteArray("|$||@|"));
    EXPECT_FALSE(manager->isVisible());
}

TEST_F(ModuleManagerTest, AModuleWhoseFieldHoldsASeparatorIsRefusedAndOkKeepsTheWindow) {
    // The current module is seeded so the test can show that a refused save leaves it as it was.
    current.setText(QStringLiteral("1|$||@|"));
    child<QLineEdit>(manager.get(), "moduleName")->setText(QStringLiteral("m"));
    addStep(fill);
    addStep(step("填写", "a|@|b", "name", "x", "", "", "INPUT"));
    click(manager.get(), "确定");
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message names the step number and the field that holds the separator "|@|".
    EXPECT_TRUE(dialogs.messages.at(0).text.contains(u8("第2步的“值”")))
        << dialogs.messages.at(0).text.toStdString();
    EXPECT_EQ(current.text(), QStringLiteral("1|$||@|"));
    EXPECT_EQ(folderEntries(folder()), QStringList());
    EXPECT_TRUE(manager->isVisible());
}

// A name that climbs out of the Module folder makes the file write fail. The module has still been
// made current before the write, and 确定 closes anyway.
TEST_F(ModuleManagerTest, ANameThatLeavesTheModuleFolderFailsButTheModuleIsCurrent) {
    child<QLineEdit>(manager.get(), "moduleName")->setText(QStringLiteral("../x"));
    addStep(send);
    click(manager.get(), "确定");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u8("保存失败")});
    EXPECT_EQ(current.module().steps, QList<ModuleStep>{send});
    // Nothing was written beside the Module folder either.
    EXPECT_EQ(folderEntries(root_.path()), QStringList{"Module"});
    EXPECT_EQ(folderEntries(folder()), QStringList());
    EXPECT_FALSE(manager->isVisible());  // 确定 closes after a failed write, as after a good one
}

TEST_F(ModuleManagerTest, AnEmptyNameIsRefusedWithItsReason) {
    addStep(send);
    click(manager.get(), "确定");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u8("保存失败：没有填写模块名称。")});
    // An empty name is refused before the current module is touched.
    EXPECT_TRUE(current.isEmpty());
    EXPECT_EQ(folderEntries(folder()), QStringList());
    EXPECT_TRUE(manager->isVisible()) << "the steps stay for the name to be typed";
}

TEST_F(ModuleManagerTest, ClosingWithUnsavedStepsAsksFirst) {
    using qg::platform::MessageAnswer;
    child<QLineEdit>(manager.get(), "moduleName")->setText(QStringLiteral("m"));
    addStep(fill);
    const QString question = u8("模块的修改还没有保存，关闭后将丢失。要保存吗？");

    // 取消 in the question: the window and its steps stay.
    dialogs.messageAnswers.enqueue(MessageAnswer::Cancel);
    click(manager.get(), "取消");
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{question});
    EXPECT_EQ(rows(), QList<QStringList>{row("第1步", fill)});

    // The × of the window with an editor open: 是 saves, then both windows go.
    click(manager.get(), "添加");
    StepEditorWindow* editor = manager->editor();
    dialogs.messageAnswers.enqueue(MessageAnswer::Yes);
    // Closing with the window's × asks the same question as 取消. 是 saves, which adds 保存成功, and the
    // open editor is hidden together with the manager.
    manager->close();
    EXPECT_FALSE(manager->isVisible());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{question, question, u8("保存成功")}));
    EXPECT_EQ(current.module().steps, QList<ModuleStep>{fill});
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/m.wmk")));

    // Saved, then unchanged: no question. Changed again, 否 throws the change away.
    manager->show();
    // Right after a save nothing has changed, so 取消 closes without a question and the message
    // count stays at 3.
    click(manager.get(), "取消");
    EXPECT_EQ(dialogs.messages.size(), 3);
    manager->show();
    addStep(send);
    dialogs.messageAnswers.enqueue(MessageAnswer::No);
    // 否 closes without saving, so the current module still holds only fill.
    click(manager.get(), "取消");
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(dialogs.messages.size(), 4);
    EXPECT_EQ(current.module().steps, QList<ModuleStep>{fill});
}

TEST_F(ModuleManagerTest, LoadingReplacesTheRowsAndTheLoadedModuleStaysCurrentAfterCancel) {
    const QString text = u8(
        "3|$|phpwind论坛|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT|$|点击|$||$|id|$|send|$||$||$|INPUT");
    // The file name contains an inner dot, to show that only the final ".wmk" is stripped from the
    // module name.
    putFileBytes(folder() + QStringLiteral("/a.b.wmk"), qg::text::toGbk(text));
    addStep(pick);
    addStep(pick);
    addStep(pick);
    dialogs.fileAnswers.enqueue(folder() + QStringLiteral("/a.b.wmk"));
    // The file dialog is opened on the Module folder with a *.wmk filter and wmk as the default
    // extension.
    click(manager.get(), "载入模块");
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.at(0).folder, folder());
    EXPECT_TRUE(dialogs.fileRequests.at(0).filter.contains(QStringLiteral("*.wmk")));
    EXPECT_EQ(dialogs.fileRequests.at(0).defaultExtension, QStringLiteral("wmk"));

    // The three pick rows are replaced by the file's two steps, not appended to.
    EXPECT_EQ(rows(), (QList<QStringList>{row("第1步", fill), row("第2步", send)}));
    EXPECT_EQ(child<QLineEdit>(manager.get(), "moduleName")->text(), QStringLiteral("a.b"));
    EXPECT_EQ(checkedMode(), u8("全自动"));
    EXPECT_EQ(current.name(), QStringLiteral("a.b"));  // the run over a table finds a.b.csv by it
    EXPECT_EQ(child<QComboBox>(manager.get(), "forumType")->currentText(), u8("phpwind论坛"));
    EXPECT_EQ(current.text(), text);

    // Loading already made the module current. Cancelling the window afterwards keeps it, and asks
    // nothing because nothing was changed.
    click(manager.get(), "取消");
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(current.text(), text);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ModuleManagerTest, ACancelledOrUnreadableLoadChangesNothing) {
    current.setText(QStringLiteral("1|$||@|"));
    addStep(fill);
    // An empty answer means the file dialog was cancelled. It is silent and changes nothing.
    dialogs.fileAnswers.enqueue(QString());  // the user cancels
    click(manager.get(), "载入模块");
    // A missing file gives one message naming it, while rows and the current module stay as they
    // were.
    dialogs.fileAnswers.enqueue(folder() + QStringLiteral("/gone.wmk"));
    click(manager.get(), "载入模块");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).text.contains(QStringLiteral("gone.wmk")));
    EXPECT_EQ(rows(), QList<QStringList>{row("第1步", fill)});
    EXPECT_EQ(current.text(), QStringLiteral("1|$||@|"));
}

TEST_F(ModuleManagerTest, ClearingTheViewEmptiesEveryControl) {
    child<QLineEdit>(manager.get(), "moduleName")->setText(QStringLiteral("m"));
    manager->findChildren<QRadioButton*>().at(0)->click();
    child<QComboBox>(manager.get(), "forumType")->setCurrentIndex(2);
    addStep(fill);
    manager->clearView();
    // Everything shown, the name, mode, forum type and steps, reads back as a default FormModule.
    EXPECT_EQ(manager->viewedModule(), FormModule());
    EXPECT_EQ(checkedMode(), QString());
}

// A message that quotes a pattern the user typed shows it as typed, never as markup.
TEST(MessageBoxes, ShowTheirTextAsPlainText) {
    // Uses the real Qt dialogs, not the scripted ones, so the box itself can be inspected.
    qg::platform::QtDialogs dialogs;
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // Runs once the modal box's own event loop is spinning. It records the format and text, then
    // accepts the box so showMessage returns. If no modal box appears, format stays AutoText and
    // the test fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    // The <b> tags would vanish if the box treated its text as rich text.
    const QString text = u8("第2步的正则表达式有误，无法截取：<b>(.*?)</b>");
    qg::platform::showMessage(dialogs, nullptr, text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

}  // namespace
