// The commands of the 文件, 查看, 工具 and 帮助 menus end to end on the real main window: save as, print,
// offline, full screen, the page dumps, the system tools, the settings dialog and help.
#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

#include "common/gbk_text.h"
#include "page_commands/full_screen.h"
#include "page_commands/offline_mode.h"
#include "page_commands/page_dumps.h"
#include "page_commands/print_commands.h"
#include "page_commands/save_as.h"
#include "page_commands/save_page.h"
#include "pdf_text.h"
#include "platform/app_paths.h"
#include "shell/file_opener.h"
#include "shell/tab_manager.h"
#include "shell_window_fixture.h"
#include "test_files.h"
#include "tools/help_menu.h"
#include "tools/settings_dialog.h"
#include "tools/system_tools.h"
#include "x11_keyboard.h"

namespace qg::shell::testing {
namespace {

using namespace qg::page_commands;

mode_t currentUmask() {
    // The umask can only be read by setting it. It is set to 0 here and the old mask is put back
    // at once; for that short moment the whole process runs with mask 0.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
// What a new document of the user gets.
mode_t usualFileMode() {
    // Example: a umask of 022 gives 0666 & ~022 = 0644.
    return 0666 & ~currentUmask();
}
mode_t modeOf(const QString& path) {
    struct stat info {};
    // Keeps the permission bits together with the setuid, setgid and sticky bits. Returns 0 when
    // stat fails, for example when the file is missing.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

using qg::testing::fileBytes;

// Files that would have been opened with the desktop's text-file program.
class RecordingOpener final : public FileOpener {
public:
    // Opens nothing and reports success. Paths are kept in call order, and the dump tests compare
    // that order.
    bool open(const QString& path) override {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

// Programs that would have been started.
class RecordingStarter final : public tools::ProgramStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.append(program);
        // Every system tool must be started without arguments; any argument fails the running
        // test.
        EXPECT_TRUE(arguments.isEmpty());
        return true;
    }
    QStringList started;
};

// PATH pointed at one folder for the life of the object.
class PathVariable {
public:
    // The old value is kept so the destructor can restore it when the scope ends, even if a test
    // fails part way.
    explicit PathVariable(const QString& folder) : old_(qgetenv("PATH")) {
        qputenv("PATH", folder.toLocal8Bit());
    }
    ~PathVariable() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

void putExecutable(const QString& path, const QByteArray& script) {
    qg::testing::putFileBytes(path, script);
    // Owner-only read, write and execute, which is enough for a PATH search to take the file as a
    // program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class MenuCommandsTest : public ShellWindowTest {
protected:
    // Both launchers are swapped for recorders before any window opens, so no desktop program or
    // tool is ever started.
    void SetUp() override {
        ShellWindowTest::SetUp();
        launchers.textFiles = &opener;
        launchers.programs = &starter;
        servePage("/a.html", QStringLiteral("Page A"), "<p>A</p>");
        servePage("/b.html", QStringLiteral("Page B"), "<p>B</p>");
    }

    // Runs act on the first modal dialog of type T that opens (inside its own event loop).
    template <typename T>
    void whenModal(std::function<void(T*)> act) {
        // The poll timer is parented to driver_, so a timer that never found its dialog goes away
        // with the fixture. It fires inside the dialog's own event loop, which runs while
        // trigger() has not yet returned.
        auto* poll = new QTimer(&driver_);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            // qobject_cast gives null for a modal widget of another type, so the poll keeps
            // waiting.
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped before act runs, so a modal that act opens is not caught a second time.
                // deleteLater is needed because the timer is still inside its own slot.
                poll->stop();
                act(dialog);
                poll->deleteLater();
            }
        });
        poll->start();
    }

    // The main world's view of the document, to compare the dumps with.
    static QString pageScript(BrowserView* view, const QString& script) {
        auto answer = std::make_shared<std::optional<QString>>();
        // runJavaScript answers asynchronously. The shared optional outlives the call, and
        // value_or returns an empty string if no answer came.
        view->page()->runJavaScript(script, QWebEngineScript::MainWorld,
                                    [answer](const QVariant& value) { *answer = value.toString(); });
        EXPECT_TRUE(waitFor([&] { return answer->has_value(); }));
        return answer->value_or(QString());
    }

    apps::QuillgateFeatures& menuFeatures() const { return *features; }

    RecordingOpener opener;
    RecordingStarter starter;
    QTemporaryDir scratch;

private:
    // Parent of the poll timers started by whenModal.
    QObject driver_;
};

// ---- 另存为 ----

struct SaveCase {
    const char* name;
    // A function rather than a string, because each filter text is produced by a function of the
    // save command.
    QString (*filter)();
    const char* fileName;
    QByteArray mustHold;  // in the saved file
    bool filesFolder;     // the page's pictures in a folder beside the file
};

class SaveAsTest : public MenuCommandsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAsTest, SavesInTheFormatOfTheFileTypeAndTheFileOpensInATab) {
    const SaveCase& row = GetParam();
    // An image is served as image/png so that a complete-page save has a picture to copy into the
    // _files folder.
    server.route("/pic.png", qg::testing::LocalHttpServer::text(
                                 QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                                                        "QVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="),
                                 "image/png"));
    servePage("/save.html", QStringLiteral("保存的网页"), "<p>正文 saved-marker</p><img src='/pic.png'>");
    openAt("/save.html");

    const QString path = scratch.filePath(QString::fromLatin1(row.fileName));
    // Queued before trigger: the scripted dialogs first give the path, then the chosen file type.
    dialogs.fileAnswers.enqueue(path);
    dialogs.fileTypeAnswers.enqueue(row.filter());
    QSignalSpy finished(&menuFeatures().saveAs(), &SavePageCommand::saveFinished);
    window->menu().saveAs->trigger();
    // The count is checked first because the signal may already have come before the spy starts
    // waiting.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(15000));
    EXPECT_EQ(finished.at(0).at(0).toString(), path);
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    // The dialog offered exactly the three file types, in this order, joined by ";;".
    EXPECT_EQ(dialogs.fileRequests[0].filter.split(QStringLiteral(";;")),
              (QStringList{completePageFilter(), singleFileFilter(), htmlOnlyFilter()}));

    const QByteArray saved = fileBytes(path);
    EXPECT_TRUE(saved.contains(row.mustHold)) << saved.left(300).toStdString();
    EXPECT_TRUE(saved.contains("saved-marker"));
    const QString filesFolder =
        scratch.filePath(QFileInfo(path).completeBaseName() + QStringLiteral("_files"));
    EXPECT_EQ(QFileInfo::exists(filesFolder + QStringLiteral("/pic.png")), row.filesFolder);
    // A document of the user's like any other: the permissions of the umask, not owner-only.
    EXPECT_EQ(modeOf(path), usualFileMode());
    if (row.filesFolder) {
        EXPECT_EQ(modeOf(filesFolder + QStringLiteral("/pic.png")), usualFileMode());
        // A folder also gets the execute bits the umask allows. With umask 022 that is 0644 | 0111
        // = 0755.
        EXPECT_EQ(modeOf(filesFolder), usualFileMode() | (0111 & ~currentUmask()));
    }

    window->openInNewTab(QUrl::fromLocalFile(path).toString());
    ASSERT_EQ(tabCount(), 2);
    EXPECT_TRUE(waitFor([&] { return browser(1)->title() == QStringLiteral("保存的网页"); }));
}

INSTANTIATE_TEST_SUITE_P(
    FileTypes, SaveAsTest,
    ::testing::Values(SaveCase{"CompletePage", &completePageFilter, "whole.html", "<html", true},
                      SaveCase{"SingleFile", &singleFileFilter, "single.mht", "MIME-Version", false},
                      SaveCase{"HtmlOnly", &htmlOnlyFilter, "markup.html", "<html", false}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuCommandsTest, ACancelledSaveDialogSavesNothing) {
    openAt("/a.html");
    // An empty answer stands for a cancelled dialog: the dialog is asked once, and nothing is
    // written to scratch.
    dialogs.fileAnswers.enqueue(QString());
    window->menu().saveAs->trigger();
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_TRUE(qg::testing::folderEntries(scratch.path()).isEmpty());
}

// ---- 打印, 打印预览, 页面设置 ----

TEST_F(MenuCommandsTest, PrintsTheSelectedTabsPageToAPdfFileInTheLayoutOfThisRun) {
    servePage("/print.html", QStringLiteral("Print"), "<p>Printed words 打印的文字</p>");
    openAt("/print.html");
    // The right pane targeted: printing still takes the selected tab's page.
    window->togglePostingView();
    servePage("/other.html", QStringLiteral("Other"), "<p>other pane words</p>");
    window->rightBrowser()->navigate(url("/other.html"));
    ASSERT_TRUE(waitForLoad(window->rightBrowser(), url("/other.html")));
    // The right pane is now the target browser, yet printing must take the page of the selected
    // tab.
    ASSERT_EQ(window->targetBrowser(), window->rightBrowser());

    QPrinter& printer = menuFeatures().print().printer();
    // What 页面设置 keeps for the run: a landscape page.
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString pdf = scratch.filePath(QStringLiteral("page.pdf"));
    // PDF output into scratch, so accepting the print dialog writes a file instead of going to a
    // printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Set up before trigger, because the dialog's modal loop keeps trigger from returning until
    // the dialog closes.
    whenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    QSignalSpy finished(&menuFeatures().print(), &PrintCommands::printFinished);
    window->menu().print->trigger();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    EXPECT_EQ(modeOf(pdf), usualFileMode());
    const qg::testing::PdfText text = qg::testing::readPdfText(fileBytes(pdf));
    // The expected text has no spaces, matching the extracted PDF text as this check reads it.
    EXPECT_TRUE(text.text.contains(QStringLiteral("Printedwords打印的文字"))) << text.text.toStdString();
    EXPECT_FALSE(text.text.contains(QStringLiteral("otherpane")));
    ASSERT_FALSE(text.pageSizes.isEmpty());
    EXPECT_GT(text.pageSizes[0].width(), text.pageSizes[0].height());  // landscape
}

TEST_F(MenuCommandsTest, PrintPreviewShowsThePagesOfThePrintOutput) {
    servePage("/print.html", QStringLiteral("Print"), "<h1>Preview of the page</h1><p>打印预览</p>");
    openAt("/print.html");
    // Stays -1 if the preview never shows a page.
    auto pages = std::make_shared<int>(-1);
    // Screenshots are taken only when QG_SCREENSHOT_DIR names a folder.
    const QByteArray shots = qgetenv("QG_SCREENSHOT_DIR");
    whenModal<QPrintPreviewDialog>([pages, shots](QPrintPreviewDialog* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        // The preview lays out its pages after the dialog opens. A second timer, owned by the
        // dialog, polls every 50 ms, and rejecting the dialog ends the trigger call.
        auto* wait = new QTimer(dialog);
        QObject::connect(wait, &QTimer::timeout, dialog, [=] {
            if (preview->pageCount() > 0) {
                wait->stop();
                *pages = preview->pageCount();
                if (!shots.isEmpty()) {
                    dialog->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/print-preview.png"));
                }
                dialog->reject();
            }
        });
        wait->start(50);
    });
    window->menu().printPreview->trigger();
    // Read after trigger returns, which happens only once the modal dialog has closed.
    EXPECT_GE(*pages, 1);
}

// ---- 脱机工作 ----

TEST_F(MenuCommandsTest, WorkOfflineKeepsNewAddressesFromTheServerUntilSwitchedOff) {
    openAt("/a.html");
    QAction* item = window->menu().workOffline;
    ASSERT_TRUE(item->isEnabled());

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(menuFeatures().offline().isOffline());
    // Requests are cleared so that only those made while offline are looked at below.
    server.clearRequests();
    QSignalSpy finished(browser(0), &QWebEngineView::loadFinished);
    browser(0)->navigate(url("/b.html"));
    // loadFinished with false is the refused load.
    ASSERT_TRUE(finished.wait(15000));  // the refused load has ended
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // A page of our own says why, in place of the engine's error page; the address stays in view.
    ASSERT_TRUE(waitFor([&] { return browser(0)->title() == QStringLiteral("脱机工作"); }));
    EXPECT_EQ(browser(0)->url().toString(), url("/b.html"));
    QString text;
    browser(0)->page()->toPlainText([&text](const QString& plain) { text = plain; });
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains(QStringLiteral("脱机工作已打开"))) << text.toStdString();
    EXPECT_TRUE(text.contains(url("/b.html")));
    EXPECT_FALSE(text.contains(QStringLiteral("ERR_")));
    // The caption of the first tab.
    EXPECT_TRUE(waitFor([&] { return captions().value(0) == QStringLiteral("脱机工作..."); }));
    // The refused address must not have reached the server at all.
    for (const auto& request : server.requests()) {
        EXPECT_NE(request.path(), QByteArray("/b.html"));
    }

    // Leaving 脱机工作 opens the refused address again.
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(menuFeatures().offline().isOffline());
    EXPECT_TRUE(waitForLoad(browser(0), url("/b.html")));
    EXPECT_TRUE(waitFor([&] { return browser(0)->title() == QStringLiteral("Page B"); }));
    // All requests are scanned, because the list also holds requests for other resources.
    bool asked = false;
    for (const auto& request : server.requests()) {
        asked = asked || request.path() == "/b.html";
    }
    EXPECT_TRUE(asked);
}

// ---- 全屏显示 ----

TEST_F(MenuCommandsTest, FullScreenShowsThePageOverTheWholeScreenAndPutsTheSameBrowserBack) {
    openAt("/a.html");
    window->openInNewTab(url("/b.html"));
    ASSERT_EQ(tabCount(), 2);
    ASSERT_TRUE(waitForLoad(browser(1), url("/b.html")));
    BrowserView* moved = browser(1);
    BrowserView* other = browser(0);
    QWidget* strip = window->tabs().tabStrip();
    // The geometry every tab's browser takes inside the tab strip; the moved browser must return
    // to it.
    const QRect templateRect = window->tabs().templateBrowser()->geometry();
    const QRect windowBefore = window->geometry();
    ASSERT_EQ(moved->geometry(), templateRect);
    QAction* item = window->menu().fullScreen;
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F11));

    // A real key press, with the page holding the keyboard focus.
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    moved->setFocus();
    ASSERT_TRUE(qg::testing::xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
    ASSERT_TRUE(waitFor([&] { return item->isChecked(); }));
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_FALSE(window->menuBar()->isVisible());
    // In full screen the browser is reparented from the tab strip into the central widget.
    EXPECT_EQ(moved->parentWidget(), window->centralWidget());
    // The page covers the whole client area, the rows above and below it included.
    EXPECT_TRUE(waitFor([&] { return moved->geometry() == window->centralWidget()->rect(); }))
        << moved->geometry().height() << " of " << window->centralWidget()->height();
    EXPECT_TRUE(moved->isVisible());
    EXPECT_EQ(other->parentWidget(), strip);

    // Another tab selected in between: the second press (F11 again, with the menu bar hidden) still
    // brings back the browser that moved.
    tabBar()->setCurrentIndex(0);
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    ASSERT_TRUE(qg::testing::xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
    ASSERT_TRUE(waitFor([&] { return !item->isChecked(); }));
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->menuBar()->isVisible());
    EXPECT_EQ(moved->parentWidget(), strip);
    EXPECT_EQ(moved->geometry(), templateRect);
    EXPECT_FALSE(moved->isVisible());  // its tab is not the selected one
    EXPECT_EQ(other->parentWidget(), strip);
    EXPECT_TRUE(other->isVisible());
    // The window's own size and place come back as they were before full screen.
    EXPECT_TRUE(waitFor([&] { return window->geometry() == windowBefore; }));

    // Esc leaves full screen too.
    other->setFocus();
    ASSERT_TRUE(qg::testing::xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
    ASSERT_TRUE(waitFor([&] { return item->isChecked(); }));
    ASSERT_TRUE(qg::testing::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return !item->isChecked(); }));
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(other->parentWidget(), strip);
}

// ---- 网页源文件, 网页cookie ----

TEST_F(MenuCommandsTest, DumpsTheTargetPagesSourceAndCookiesInGbkByteForByte) {
    servePage("/left.html", QStringLiteral("Left"), "<p>left page</p>");
    // 𠀀 is not in GBK: it goes out as a GB18030 four-byte sequence.
    servePage("/right.html", QStringLiteral("右边"),
              "<p>右边的网页 𠀀</p><script>document.cookie = 'side=right';"
              "document.cookie = 'n=2';</script>");
    openAt("/left.html");
    window->togglePostingView();
    BrowserView* right = window->rightBrowser();
    right->navigate(url("/right.html"));
    ASSERT_TRUE(waitForLoad(right, url("/right.html")));
    // A click on each page's focus proxy, the right one last, makes the right browser the target.
    QTest::mousePress(browser(0)->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(browser(0)->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mousePress(right->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(right->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(window->targetBrowser(), right);

    // The main world's outerHTML is the text the source dump has to convert.
    const QString source = pageScript(right, QStringLiteral("document.documentElement.outerHTML"));
    ASSERT_TRUE(source.contains(QStringLiteral("右边的网页 𠀀")));
    // The dump is written into the program folder under a fixed name.
    const QString sourcePath = platform::programPath(PageDumps::sourceFileName());
    window->menu().pageSource->trigger();
    EXPECT_EQ(fileBytes(sourcePath), text::toGbk(source));
    // The character outside GBK is checked by its exact four-byte sequence in the file.
    EXPECT_TRUE(fileBytes(sourcePath).contains(QByteArray("\x95\x32\x82\x36")));

    const QString cookiePath = platform::programPath(PageDumps::cookieFileName());
    window->menu().pageCookie->trigger();
    // The cookie dump is document.cookie as the page sees it, in the order the cookies were set,
    // with "; " between them.
    EXPECT_EQ(fileBytes(cookiePath), QByteArray("side=right; n=2"));
    EXPECT_EQ(opener.opened, (QStringList{sourcePath, cookiePath}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MenuCommandsTest, APageWithoutCookiesGivesAnEmptyFileThatIsOpened) {
    openAt("/a.html");
    const QString cookiePath = platform::programPath(PageDumps::cookieFileName());
    // Old content at the dump path must be replaced, not kept or appended to.
    qg::testing::putFileBytes(cookiePath, "old=1");
    window->menu().pageCookie->trigger();
    EXPECT_TRUE(QFileInfo::exists(cookiePath));
    // A page without cookies still gets a file, with zero bytes, and that file is still opened.
    EXPECT_EQ(fileBytes(cookiePath), QByteArray());
    EXPECT_EQ(opener.opened, QStringList{cookiePath});
}

struct BlockedDump {
    const char* name;
    bool readOnlyFolder;  // else a folder stands where the file goes
};

class BlockedDumpTest : public MenuCommandsTest, public ::testing::WithParamInterface<BlockedDump> {};

TEST_P(BlockedDumpTest, AFailedWriteSaysOperationFailedAndOpensNothing) {
    openAt("/a.html");
    const QString folder = platform::programFolder();
    const QString sourcePath = platform::programPath(PageDumps::sourceFileName());
    if (GetParam().readOnlyFolder) {
        // The folder is made read-only. A user who can still write there, such as one with
        // elevated rights, would not see the failure, so the probe detects that case and the test
        // is skipped with permissions restored first.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "this user writes into read-only folders";
        }
    } else {
        // A folder with a child stands at the file's path, so the write cannot replace it.
        ASSERT_TRUE(QDir().mkpath(sourcePath + QStringLiteral("/inside")));
    }
    window->menu().pageSource->trigger();
    // Permissions are restored before the checks, so the scratch folder can be cleaned up whatever
    // the outcome.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("操作失败")});
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo(sourcePath).isFile());
}

INSTANTIATE_TEST_SUITE_P(Obstacles, BlockedDumpTest,
                         ::testing::Values(BlockedDump{"ReadOnlyFolder", true},
                                           BlockedDump{"FolderInThePlace", false}),
                         [](const ::testing::TestParamInfo<BlockedDump>& info) {
                             return std::string(info.param.name);
                         });

// ---- 工具 › 系统工具 ----

TEST_F(MenuCommandsTest, EverySystemToolItemStartsItsCounterpartFoundOnPath) {
    openAt("/a.html");
    // Only the last candidate of each tool is installed, so a tool is found only if the search
    // goes down its whole candidate list.
    const QString tools = scratch.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(tools));
    const QList<QAction*> items = window->menu().systemTools->actions();
    ASSERT_EQ(items.size(), tools::systemToolTable().size());
    for (const tools::SystemTool& tool : tools::systemToolTable()) {
        // Only the last candidate installed: the search goes down the whole list.
        putExecutable(tools + u'/' + tool.candidates.last(), "#!/bin/sh\n");
    }
    // PATH holds only the tools folder for the rest of the test.
    const PathVariable path(tools);
    for (QAction* item : items) {
        SCOPED_TRACE(item->text().toStdString());
        // The tool's entry is looked up by the menu text; null means an item has no entry in the
        // table.
        const tools::SystemTool* tool = tools::systemTool(item->text());
        ASSERT_NE(tool, nullptr);
        ASSERT_TRUE(item->isEnabled());
        starter.started.clear();
        item->trigger();
        // The starter receives the full path found on PATH, not the bare name.
        EXPECT_EQ(starter.started, QStringList{tools + u'/' + tool->candidates.last()});
    }
}

TEST_F(MenuCommandsTest, AMissingToolFailsSilently) {
    openAt("/a.html");
    // scratch holds no executables, so no tool can be found.
    const PathVariable path(scratch.path());  // nothing installed there
    for (QAction* item : window->menu().systemTools->actions()) {
        item->trigger();
    }
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MenuCommandsTest, ATextEditorOnPathReallyStarts) {
    // With no recording starter, the real one runs. The gedit script writes its argument count
    // into the marker file, so "0\n" means it really started and got no arguments.
    launchers.programs = nullptr;  // the real starter
    openAt("/a.html");
    const QString marker = scratch.filePath(QStringLiteral("started"));
    putExecutable(scratch.filePath(QStringLiteral("gedit")),
                  "#!/bin/sh\necho \"$#\" > '" + marker.toLocal8Bit() + "'\n");
    const PathVariable path(scratch.path());
    // Item 0 must be the text editor, since only gedit is put on PATH.
    window->menu().systemTools->actions().at(0)->trigger();  // 记事本
    EXPECT_TRUE(waitFor([&] { return fileBytes(marker) == "0\n"; }));
}

// ---- 工具 › Internet选项 ----

class SettingsDialogTest : public MenuCommandsTest {
protected:
    // An ASSERT here returns only from this helper, not from the lambda that calls it.
    static void setField(QDialog* dialog, const char* name, const QString& text) {
        auto* field = dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
        ASSERT_NE(field, nullptr) << name;
        field->setText(text);
    }
    QString confPath() const { return home.configHome() + QStringLiteral("/quillgate/quillgate.conf"); }
};

TEST_F(SettingsDialogTest, OkWritesTheFileAndTheRunningProgramUsesTheNewValues) {
    // A key that the dialog does not show. It must survive the dialog's write.
    home.setSetting("quillgate.conf", "keyed_files/cookie_set_password", QStringLiteral("secret"));
    servePage("/home2.html", QStringLiteral("Home 2"), "<p>home</p>");
    servePage("/search2.html", QStringLiteral("Search 2"), "<p>search</p>");
    servePage("/forum/bbs", QStringLiteral("Forum"), "<p>bbs</p>");
    openAt("/a.html");
    const QByteArray shots = qgetenv("QG_SCREENSHOT_DIR");
    const QString home2 = url("/home2.html");
    const QString search2 = url("/search2.html");
    const QString maker = url("/forum");
    whenModal<tools::SettingsDialog>([=](tools::SettingsDialog* dialog) {
        setField(dialog, "home_page", home2);
        setField(dialog, "search_page", search2);
        // Spaces around the host are trimmed: it is stored as "baidu.test:8080".
        setField(dialog, "baidu_host", QStringLiteral("  baidu.test:8080 "));
        // The trailing slash is dropped: site/maker is stored without it.
        setField(dialog, "maker_site", maker + QStringLiteral("/"));
        setField(dialog, "favorites_folder", QStringLiteral("/srv/收藏夹"));
        if (!shots.isEmpty()) {
            dialog->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/settings-dialog.png"));
        }
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    window->menu().internetOptions->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());

    QSettings file(confPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("browser/home_page").toString(), home2);
    EXPECT_EQ(file.value("browser/search_page").toString(), search2);
    EXPECT_EQ(file.value("search/baidu").toString(), QStringLiteral("baidu.test:8080"));
    EXPECT_EQ(file.value("site/maker").toString(), maker);
    EXPECT_EQ(file.value("favorites/folder").toString(), QStringLiteral("/srv/收藏夹"));
    EXPECT_EQ(file.value("keyed_files/cookie_set_password").toString(), QStringLiteral("secret"));
    // Only the config file is left in the folder; no temporary or backup file remains.
    EXPECT_TRUE(qg::testing::folderEntries(home.configHome() + QStringLiteral("/quillgate")) ==
                QStringList{QStringLiteral("quillgate.conf")});

    // No restart: home, search page and online help take the new values.
    window->toolbar().home->trigger();
    EXPECT_TRUE(waitForLoad(browser(0), home2));
    window->menu().searchPage->trigger();
    EXPECT_TRUE(waitForLoad(browser(0), search2));
    // Online help opens the maker site with "/bbs" in a new tab.
    window->menu().onlineHelp->trigger();
    ASSERT_EQ(tabCount(), 2);
    EXPECT_TRUE(waitForLoad(browser(1), maker + QStringLiteral("/bbs")));
}

struct RefusedValue {
    const char* name;
    const char* field;
    QString value;
    QString messagePart;
};

class RefusedSettingTest : public SettingsDialogTest, public ::testing::WithParamInterface<RefusedValue> {};

TEST_P(RefusedSettingTest, AnInvalidValueIsNamedAndNothingIsSaved) {
    openAt("/a.html");
    const QByteArray before = fileBytes(confPath());
    const RefusedValue row = GetParam();
    auto stayedOpen = std::make_shared<bool>(false);
    whenModal<tools::SettingsDialog>([row, stayedOpen](tools::SettingsDialog* dialog) {
        // A valid home page, so the only invalid value is the row's field.
        setField(dialog, "home_page", QStringLiteral("http://127.0.0.1/fine.html"));
        setField(dialog, row.field, row.value);
        // Ok with an invalid value leaves the dialog open with a message. Cancel then closes it,
        // which lets trigger return.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        *stayedOpen = dialog->isVisible();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    window->menu().internetOptions->trigger();
    EXPECT_TRUE(*stayedOpen);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(row.messagePart)) << dialogs.messages[0].text.toStdString();
    // The config file is byte for byte as before.
    EXPECT_EQ(fileBytes(confPath()), before);
    window->toolbar().home->trigger();  // the home page of the file, not the refused one
    EXPECT_TRUE(waitForLoad(browser(0), url("/a.html")));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedSettingTest,
    ::testing::Values(RefusedValue{"HomePageNotAUrl", "home_page", QStringLiteral("not a url"),
                                   QStringLiteral("主页")},
                      RefusedValue{"HostWithASpace", "google_host", QStringLiteral("www.goo gle.com"),
                                   QStringLiteral("GOOGLE")},
                      RefusedValue{"MakerSiteNotHttp", "maker_site", QStringLiteral("ftp://example.com"),
                                   QStringLiteral("官方网站")}),
    [](const ::testing::TestParamInfo<RefusedValue>& info) { return std::string(info.param.name); });

TEST_F(SettingsDialogTest, CancelChangesNothing) {
    openAt("/a.html");
    const QByteArray before = fileBytes(confPath());
    whenModal<tools::SettingsDialog>([](tools::SettingsDialog* dialog) {
        setField(dialog, "home_page", QStringLiteral("http://127.0.0.1/other.html"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    window->menu().internetOptions->trigger();
    EXPECT_EQ(fileBytes(confPath()), before);
    // The running program's settings keep the old home page too.
    EXPECT_EQ(window->context().settings.homePage, url("/a.html"));
}

// ---- 帮助 ----

TEST_F(MenuCommandsTest, HelpItemsShowTheMakerAndSayWhenTheSiteIsUnreachable) {
    // A port that nothing listens on.
    QTcpServer closed;
    // A port that is taken and freed again, so connecting to it is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // The maker site is written before the window opens, so the update check uses it.
    home.setSetting("quillgate.conf", "site/maker", QStringLiteral("http://127.0.0.1:%1").arg(port));
    openAt("/a.html");
    window->menu().about->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, tools::HelpMenu::aboutText());
    // The about text is exactly two lines.
    EXPECT_EQ(dialogs.messages[0].text.split(u'\n').size(), 2);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral(QG_VERSION)));
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Information);

    window->menu().checkForUpdate->trigger();
    // The update check answers asynchronously, so the test waits for its message, which comes
    // second.
    EXPECT_TRUE(waitFor([&] { return dialogs.messages.size() == 2; }));
    EXPECT_EQ(dialogs.messages.last().text,
              QStringLiteral("无法检查新版本：连接不上网站。请检查网络后再试。"));
}

}  // namespace
}  // namespace qg::shell::testing
