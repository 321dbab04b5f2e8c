// The module manager on the real main window: the menu item that opens it, and the element picker end to end,
// the mouse (driven through xdotool) dragging the editor's picture over a local page's elements.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <QFile>

#include "common/gbk_text.h"
#include "modules/element_picker.h"
#include "modules/module_manager_feature.h"
#include "modules/module_manager_window.h"
#include "modules/step_editor_window.h"
#include "platform/app_paths.h"
#include "shell/browser_view.h"
#include "shell_window_fixture.h"
#include "utf8_text.h"
#include "x11_keyboard.h"

namespace qg::shell::testing {
namespace {

using modules::ModuleStep;
using modules::StepEditorWindow;
using qg::testing::u8;
using qg::testing::xdotool;

// The element, its style put into the opening tag.
QByteArray placed(const QByteArray& element, int left, int top, int width, int height) {
    // Inserts the style just before the first '>', which is the end of the opening tag. For
    // example, "<input id='q'>" becomes "<input id='q' style='...'>". With border-box sizing, the
    // frames' 5px border lies inside the given width and height.
    const qsizetype end = element.indexOf('>');
    return element.left(end) +
           " style='position:absolute;box-sizing:border-box;left:" + QByteArray::number(left) +
           "px;top:" + QByteArray::number(top) + "px;width:" + QByteArray::number(width) +
           "px;height:" + QByteArray::number(height) + "px'" + element.mid(end);
}

class ElementPickerTest : public ShellWindowTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, because the server it prepares is used for the pages below.
        ShellWindowTest::SetUp();
        // The absolute address of inner.html on the test server, written with the host localhost.
        const QByteArray crossOrigin =
            "http://localhost:" + QByteArray::number(server.port()) + "/inner.html";
        // The left column lies at x 20 to 220, with elements stacked from y 20 in 60px steps; the
        // frames lie at x 260. Each Target point falls inside one element. For example, (60, 100)
        // hits the input q, which spans y 80 to 120.
        servePage("/form.html", QStringLiteral("Form"),
                  placed("<input name='user' id='u1'>", 20, 20, 200, 40) +
                      placed("<input id='q'>", 20, 80, 200, 40) +
                      placed("<select name='city'><option>a</option></select>", 20, 140, 200, 40) +
                      placed("<input type='checkbox' name='agree'>", 20, 200, 40, 40) +
                      placed("<input type='submit' id='send' value='Send'>", 20, 260, 200, 40) +
                      placed("<iframe name='same' src='/inner.html'></iframe>", 260, 20, 300, 200) +
                      placed("<iframe id='cross' src='" + crossOrigin + "'></iframe>", 260, 240, 300, 200) +
                      placed("<label id='lab'>标签</label>", 20, 320, 200, 40) +
                      placed("<iframe name='rich' src='/rich.html'></iframe>", 20, 380, 200, 100),
                  "<style>body{margin:0} iframe{border:5px solid}</style>");
        // The input fills the frame's inner area, so a point in the frame's middle, such as (400,
        // 100), lands on it.
        servePage("/inner.html", QStringLiteral("Inner"), placed("<input name='inner'>", 0, 0, 280, 180),
                  "<style>body{margin:0}</style>");
        // A rich editor: its frame's document is in design mode.
        servePage("/rich.html", QStringLiteral("Rich"),
                  "<p>text</p><script>document.designMode = 'on'</script>",
                  "<style>body{margin:0;height:100%}</style>");
    }

    // The page in a window of known place and size, the manager and its editor beside it.
    StepEditorWindow* openEditor() {
        setHomePage(url("/form.html"));
        openWindow();
        // A window 790 wide leaves x 805 and beyond free, so the manager and the editor placed
        // there never cover the page.
        window->setGeometry(0, 0, 790, 1000);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(waitForLoad(browser(0), url("/form.html")));
        EXPECT_TRUE(waitForPageScripts(browser(0)));

        QAction* item = window->context().menu.moduleManager;
        EXPECT_TRUE(item->isEnabled());
        // The manager window is built only when the menu item is first triggered.
        EXPECT_EQ(features->moduleManager().window(), nullptr);  // built on first use
        item->trigger();
        modules::ModuleManagerWindow* manager = features->moduleManager().window();
        // Returning nullptr lets each test stop with its own ASSERT_NE.
        if (manager == nullptr) {
            ADD_FAILURE() << "no module manager";
            return nullptr;
        }
        EXPECT_EQ(manager->parentWidget(), window.get());
        EXPECT_TRUE(manager->isVisible());
        manager->move(805, 0);
        // Buttons are found by their caption; clicking 添加 opens the step editor.
        for (QPushButton* button : manager->findChildren<QPushButton*>()) {
            if (button->text() == u8("添加")) {
                button->click();
            }
        }
        StepEditorWindow* editor = manager->editor();
        if (editor == nullptr) {
            ADD_FAILURE() << "no step editor";
            return nullptr;
        }
        // The editor goes below the manager, at y 400.
        editor->move(805, 400);
        // The windows must be on screen before xdotool aims the pointer at their screen
        // coordinates.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(manager));
        return editor;
    }

    // A point of the page's view in screen coordinates.
    QPoint onPage(int x, int y) const { return browser(0)->mapToGlobal(QPoint(x, y)); }

    static bool moveTo(const QPoint& point) {
        // Moves the real pointer to absolute screen coordinates. It returns whether the xdotool
        // command succeeded.
        return xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
    }
};

struct Target {
    const char* label;
    // A point in the browser view's coordinates, mapped to the screen by onPage before the move.
    QPoint inView;
    // Whether the element is identified by "name" or by "id".
    const char* kind;
    const char* identifier;
    // The tag name in upper case, as the editor's step stores it.
    const char* tag;
    const char* operation;  // what the operation list shows afterwards
    bool unusable = false;  // the editor names the element as one no step can use
};

TEST_F(ElementPickerTest, DraggingOverThePageFillsTheEditorFromTheElementUnderThePointer) {
    StepEditorWindow* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // What the picker never touches.
    editor->findChild<QComboBox*>("operationList")->setCurrentIndex(0);  // 填写
    editor->findChild<QLineEdit*>("valueBox")->setText(QStringLiteral("typed"));
    editor->findChild<QPlainTextEdit*>("regexPrefixBox")->setPlainText(QStringLiteral("<b>"));
    editor->findChild<QPlainTextEdit*>("regexSuffixBox")->setPlainText(QStringLiteral("</b>"));

    // Presses on the picker's picture, which starts the drag.
    ASSERT_TRUE(moveTo(editor->picker()->mapToGlobal(QPoint(17, 17))));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return editor->picker()->isDragging(); }));
    EXPECT_TRUE(editor->picker()->pixmap().isNull());  // the picture rides on the pointer

    // Each entry after the first moves from a different element, so a field the picker fails to
    // update shows up as a mismatch. (60, 30) is another point of the first input.
    const Target targets[] = {
        {"text input with a name", {60, 40}, "name", "user", "INPUT", "填写"},
        {"input with an id only", {60, 100}, "id", "q", "INPUT", "填写"},
        {"select", {60, 160}, "name", "city", "SELECT", "选择"},
        {"text input again: 填写 again", {60, 30}, "name", "user", "INPUT", "填写"},
        {"check box", {40, 220}, "name", "agree", "INPUT", "选择"},
        {"submit", {60, 280}, "id", "send", "INPUT", "点击"},
        {"label: named as unusable, the operation stays", {60, 340}, "id", "lab", "LABEL", "点击", true},
        {"rich editor's body: its frame, to fill", {100, 430}, "name", "rich", "IFRAME", "填写"},
        {"submit again", {60, 280}, "id", "send", "INPUT", "点击"},
        {"input in a same-origin frame", {400, 100}, "name", "inner", "INPUT", "填写"},
        {"cross-origin frame: the frame element, the operation stays",
         {400, 340},
         "id",
         "cross",
         "IFRAME",
         "填写"},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.label);
        ASSERT_TRUE(moveTo(onPage(target.inView.x(), target.inView.y())));
        // The operation, identifier kind, identifier and tag come from the element. The value and
        // the two regex boxes keep what was typed before the drag.
        const ModuleStep expected{u8(target.operation),  QStringLiteral("typed"), u8(target.kind),
                                  u8(target.identifier), QStringLiteral("<b>"),   QStringLiteral("</b>"),
                                  u8(target.tag)};
        QLabel* note = editor->findChild<QLabel*>("pickNote");
        ASSERT_NE(note, nullptr);
        // The note is empty exactly when the element is usable.
        EXPECT_TRUE(waitFor([&] {
            return editor->step() == expected && note->text().isEmpty() != target.unusable;
        })) << note->text().toStdString()
            << " " << editor->step().identifierKind.toStdString() << "="
            << editor->step().identifier.toStdString() << " " << editor->step().tag.toStdString() << " "
            << editor->step().operation.toStdString();
    }
    // The step left by the last target, the cross-origin frame.
    const ModuleStep last = editor->step();

    // Over the address box, over the desktop, and released there: nothing changes; the release comes after
    // the moves, so once it has arrived they have been handled.
    ASSERT_TRUE(moveTo(addressBox()->mapToGlobal(QPoint(10, 10))));
    ASSERT_TRUE(moveTo(QPoint(1000, 900)));
    // Makes sure the release happens over no window of the program.
    ASSERT_EQ(QGuiApplication::topLevelAt(QPoint(1000, 900)), nullptr);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return !editor->picker()->isDragging(); }));
    // The picture is back on the picker once the drag ends.
    EXPECT_FALSE(editor->picker()->pixmap().isNull());
    EXPECT_EQ(editor->step(), last);

    // 确定 writes what the picker filled into the manager's list.
    for (QPushButton* button : editor->findChildren<QPushButton*>()) {
        if (button->text() == u8("确定")) {
            button->click();
        }
    }
    // The editor's step, written into the module the manager is viewing.
    EXPECT_EQ(features->moduleManager().window()->viewedModule().steps, QList<ModuleStep>{last});
}

// A move over the page counts only while the picture is pressed.
TEST_F(ElementPickerTest, MovesWithoutAPressedPictureReadNothing) {
    StepEditorWindow* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(moveTo(editor->picker()->mapToGlobal(QPoint(17, 17))));
    ASSERT_TRUE(moveTo(onPage(60, 40)));
    // A drag that starts afterwards proves the moves before it were handled.
    ASSERT_TRUE(moveTo(editor->picker()->mapToGlobal(QPoint(17, 17))));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return editor->picker()->isDragging(); }));
    // The earlier move over the user input left the step at its default.
    EXPECT_EQ(editor->step(), ModuleStep());
    ASSERT_TRUE(moveTo(onPage(60, 100)));
    // Now that the drag is on, moving over the input q fills the step.
    EXPECT_TRUE(waitFor([&] { return editor->step().identifier == QStringLiteral("q"); }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return !editor->picker()->isDragging(); }));
}

TEST_F(ElementPickerTest, AZoomedPageIsReadUnderThePointer) {
    StepEditorWindow* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // At zoom 2 each page pixel takes two view pixels, so the input q's point (60, 100) is found
    // at (120, 200) in the view.
    browser(0)->setZoomFactor(2.0);
    // Waits until the view reports the new factor before it aims the pointer.
    ASSERT_TRUE(waitFor([&] { return browser(0)->zoomFactor() == 2.0; }));
    ASSERT_TRUE(moveTo(editor->picker()->mapToGlobal(QPoint(17, 17))));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return editor->picker()->isDragging(); }));
    ASSERT_TRUE(moveTo(onPage(120, 200)));  // the input with id q, at (60, 100) unzoomed
    EXPECT_TRUE(waitFor([&] { return editor->step().identifier == QStringLiteral("q"); }))
        << editor->step().identifier.toStdString();
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitFor([&] { return !editor->picker()->isDragging(); }));
}

TEST_F(ElementPickerTest, AnEditorClosedWhileDraggingGivesTheMouseBack) {
    StepEditorWindow* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(moveTo(editor->picker()->mapToGlobal(QPoint(17, 17))));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitFor([&] { return editor->picker()->isDragging(); }));
    // While dragging, the picker holds Qt's mouse grab.
    EXPECT_EQ(QWidget::mouseGrabber(), editor->picker());
    editor->close();
    // Closing the editor must end the drag and release the grab at once.
    EXPECT_FALSE(editor->picker()->isDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Releases the button xdotool still holds, so the next test does not start with it pressed.
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
}

using ModuleManagerMenuTest = ShellWindowTest;

TEST_F(ModuleManagerMenuTest, EveryOpeningShowsAnEmptyViewAndLeavesTheCurrentModule) {
    openWindow();
    // A current module set before the manager opens, so the test can check that opening neither
    // shows it nor changes it.
    features->currentModule().setText(QStringLiteral("1|$||@|"));
    QAction* item = window->context().menu.moduleManager;
    item->trigger();
    modules::ModuleManagerWindow* manager = features->moduleManager().window();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->viewedModule(), modules::FormModule());  // not the current module
    EXPECT_EQ(manager->windowTitle(), u8("模块管理"));
    // The manager's default size on a first opening.
    EXPECT_EQ(manager->size(), QSize(466, 341));
    EXPECT_FALSE(manager->isModal());

    // An unsaved change to the name, used to tell a merely raised window from a reset one.
    manager->findChild<QLineEdit*>("moduleName")->setText(QStringLiteral("kept"));
    item->trigger();  // an open window is only raised
    EXPECT_EQ(features->moduleManager().window(), manager);
    EXPECT_EQ(manager->viewedModule().name, QStringLiteral("kept"));

    // Answers the question that closing with an unsaved change asks.
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::No);  // the unsaved name is thrown away
    manager->close();
    // Opening again shows the same window, with its view emptied.
    item->trigger();
    EXPECT_EQ(features->moduleManager().window(), manager);  // built once
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(manager->viewedModule(), modules::FormModule());
    // Throwing away the unsaved name leaves the current module as it was.
    EXPECT_EQ(features->currentModule().text(), QStringLiteral("1|$||@|"));
}

TEST_F(ModuleManagerMenuTest, TheLastModuleAndTheWindowSizesComeBackAfterARestart) {
    ASSERT_TRUE(platform::ensureProgramFolders());
    const QString path = platform::programPath(QStringLiteral("Module/登录.wmk"));
    // The module file's text, with "|$|" and "|@|" as separators. It is saved in GBK below, like
    // the program's own files.
    const QString text = u8("1|$|不支持|@||$|点击|$||$|id|$|send|$||$||$|INPUT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qg::text::toGbk(text));
    file.close();

    openWindow();
    EXPECT_TRUE(features->currentModule().isEmpty());  // a first start: no module
    features->moduleManager().open();
    modules::ModuleManagerWindow* manager = features->moduleManager().window();
    // The queued path answers the file dialog that loadModule opens.
    dialogs.fileAnswers.enqueue(path);
    manager->loadModule();
    manager->resize(640, 420);
    for (QPushButton* button : manager->findChildren<QPushButton*>()) {
        if (button->text() == u8("添加")) {
            button->click();
        }
    }
    ASSERT_NE(manager->editor(), nullptr);
    // The editor is a top-level window with a size of its own.
    EXPECT_TRUE(manager->editor()->isWindow());
    manager->editor()->resize(520, 330);
    manager->editor()->close();
    manager->close();
    // No message was shown, so nothing asked about unsaved changes.
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Destroys the features, then the window. Objects scheduled with deleteLater are also
    // destroyed before the window opens again.
    features.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openWindow();
    // The module that was last loaded becomes the current module after the restart.
    EXPECT_EQ(features->currentModule().text(), text);
    features->moduleManager().open();
    manager = features->moduleManager().window();
    // The manager's size comes back as it was left.
    EXPECT_EQ(manager->size(), QSize(640, 420));
    for (QPushButton* button : manager->findChildren<QPushButton*>()) {
        if (button->text() == u8("添加")) {
            button->click();
        }
    }
    // So does the editor's size, which is kept separately from the manager's.
    EXPECT_EQ(manager->editor()->size(), QSize(520, 330));
}

}  // namespace
}  // namespace qg::shell::testing
