// The name list's edit box as a user types, selects, copies, pastes and undoes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>

#include "scanner/name_generator.h"
#include "scanner/name_list_edit.h"

namespace {

using qg::scanner::NameListEdit;
using qg::scanner::TextPosition;

class NameListEditTest : public ::testing::Test {
protected:
    // The widget is shown, focused and exposed before each test, because the simulated key and
    // mouse events need a visible, focused window. ASSERT in SetUp stops the test if exposure
    // never happens.
    void SetUp() override {
        edit_.resize(200, 150);
        edit_.show();
        edit_.activateWindow();
        edit_.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_));
    }

    void type(const char* text) { QTest::keyClicks(&edit_, QString::fromUtf8(text)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&edit_, key, modifiers);
    }

    NameListEdit edit_;
};

TEST_F(NameListEditTest, TypingEnterAndBackspaceMakeAndJoinLines) {
    type("abc");
    press(Qt::Key_Return);
    type("def");
    EXPECT_EQ(edit_.text(), QStringLiteral("abc\r\ndef"));
    press(Qt::Key_Home);
    press(Qt::Key_Backspace);
    EXPECT_EQ(edit_.text(), QStringLiteral("abcdef"));
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{0, 3}));
    press(Qt::Key_Delete);
    EXPECT_EQ(edit_.text(), QStringLiteral("abcef"));
    press(Qt::Key_End);
    press(Qt::Key_Return);
    EXPECT_EQ(edit_.text(), QStringLiteral("abcef\r\n"));
}

// Down from column 3 onto "x" (one character long) lands at column 1. The next Down onto "wxyz"
// goes back past column 1, so the wanted column outlives the short line. Down on the last line,
// Right at the end, Left at the start and Backspace at {0, 0} change nothing.
TEST_F(NameListEditTest, ArrowsKeepTheColumnAndStopAtTheEdges) {
    edit_.setText(QStringLiteral("abcd\r\nx\r\nwxyz"));
    edit_.setCursorPosition({0, 3});
    press(Qt::Key_Down);
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{1, 1}));
    press(Qt::Key_Down);
    EXPECT_EQ(edit_.cursorPosition().line, 2);
    EXPECT_GT(edit_.cursorPosition().column, 1);
    press(Qt::Key_Down);
    EXPECT_EQ(edit_.cursorPosition().line, 2);
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Right);
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{2, 4}));
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Left);
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{0, 0}));
    press(Qt::Key_Backspace);
    EXPECT_EQ(edit_.text(), QStringLiteral("abcd\r\nx\r\nwxyz"));
}

// Shift+Down then Shift+Right select from {0, 1} to {1, 2}. The text holds CRLF, but selectedText
// and the clipboard give a lone "\n". Cutting joins "o" and "o". Pasted CRLF text is appended as
// two lines, and after Ctrl+A a typed key replaces everything.
TEST_F(NameListEditTest, SelectCopyCutAndPasteAcrossLines) {
    edit_.setText(QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    edit_.setCursorPosition({0, 1});
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit_.selectedText(), QStringLiteral("ne\ntw"));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ne\ntw"));
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), QStringLiteral("oo\r\nthree\r\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("p\r\nq\r\n"));
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), QStringLiteral("oo\r\nthree\r\np\r\nq\r\n"));
    press(Qt::Key_A, Qt::ControlModifier);
    type("z");
    EXPECT_EQ(edit_.text(), QStringLiteral("z"));
}

// The first Ctrl+Z undoes the whole appendText at once. The second takes away only "b", so here
// each typed key is its own step. Ctrl+Shift+Z and redo() both redo.
TEST_F(NameListEditTest, UndoAndRedoStepThroughEdits) {
    type("ab");
    edit_.appendText(QStringLiteral("\r\ncd\r\n"));
    EXPECT_EQ(edit_.text(), QStringLiteral("ab\r\ncd\r\n"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), QStringLiteral("ab"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit_.text(), QStringLiteral("a"));
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit_.text(), QStringLiteral("ab"));
    edit_.redo();
    EXPECT_EQ(edit_.text(), QStringLiteral("ab\r\ncd\r\n"));
    // Replacing the whole text forgets the steps.
    edit_.setText(QStringLiteral("new"));
    edit_.undo();
    EXPECT_EQ(edit_.text(), QStringLiteral("new"));
}

TEST_F(NameListEditTest, ClickingPlacesTheCaretOnTheLineUnderTheMouse) {
    edit_.setText(QStringLiteral("first\r\nsecond\r\nthird"));
    const int lineHeight = edit_.fontMetrics().height();
    QTest::mouseClick(edit_.viewport(), Qt::LeftButton, {}, QPoint(1, lineHeight + lineHeight / 2));
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{1, 0}));
    QTest::mouseClick(edit_.viewport(), Qt::LeftButton, {}, QPoint(190, 2 * lineHeight + 2));
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{2, 5}));
    QTest::mouseClick(edit_.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 2));
    EXPECT_EQ(edit_.selectedText(), QStringLiteral("first\nsecond\nthird"));
}

TEST_F(NameListEditTest, AnInputMethodCommitsChineseText) {
    // A committed input-method string is inserted as text without any key events.
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(&edit_, &event);
    EXPECT_EQ(edit_.text(), QStringLiteral("中文"));
}

TEST_F(NameListEditTest, AMillionsLongListScrollsToItsEnd) {
    const QString all = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-");
    edit_.appendText(qg::scanner::generateNames(all, {4}));
    // The 1,874,161 names each end in CRLF, so there is one more, empty, line.
    EXPECT_EQ(edit_.content().lineCount(), 1'874'162);
    press(Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    // Ctrl+End reaches the empty last line, and the scroll bar must be at its maximum once events
    // are processed.
    EXPECT_EQ(edit_.cursorPosition(), (TextPosition{1'874'161, 0}));
    EXPECT_EQ(edit_.verticalScrollBar()->value(), edit_.verticalScrollBar()->maximum());
    // Up moves to "----" at index 1,874,160. Backspace at its column 0 joins it onto "---z",
    // giving "---z----" and one line fewer.
    press(Qt::Key_Up);
    press(Qt::Key_Backspace);
    EXPECT_EQ(edit_.content().line(1'874'159), QStringLiteral("---z----"));
    EXPECT_EQ(edit_.content().lineCount(), 1'874'161);
}

}  // namespace
