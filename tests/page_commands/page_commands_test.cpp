// The commands on the page interface, against the fake page: the toolbar's navigation, zoom and its steps,
// save as, printing to PDF.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QTemporaryDir>
#include <QToolBar>
#include <optional>

#include "fake_page.h"
#include "page_commands/page_commands.h"
#include "page_commands/page_zoom.h"
#include "page_commands/pdf_print.h"
#include "page_commands/save_as.h"
#include "page_commands/zoom_steps.h"
#include "scripted_dialogs.h"
#include "shell/shell_context.h"

namespace qg::page_commands {
namespace {

using namespace qg::shell;
using qg::testing::FakePage;
using qg::testing::FakePageProvider;

// ---- Navigation -----------------------------------------------------------------------------------------

class PageCommandsTest : public ::testing::Test {
protected:
    FakePageProvider pages;
    FakePage left;
    FakePage right;
    qg::testing::ScriptedDialogs dialogs;
    MainMenu menu;
    ToolbarActions toolbar;
    QToolBar accountToolbar;
    QAction newBlankPage, back, forward, refresh, stop, home, favorites, undo;
    // Declared after dialogs because members are built in declaration order, so the dialogs object
    // exists before the dispatcher is given it.
    HotKeyDispatcher hotKeys{dialogs, nullptr};
    platform::QuillgateSettings settings;

    // Keeps every status text in the order it was shown, so a test can compare the whole sequence
    // at once.
    struct Status final : StatusLine {
        void showStatusText(const QString& text) override { texts.append(text); }
        QStringList texts;
    } status;

    PageCommandsTest() {
        // Puts the eight stand-alone actions into the toolbar before any test builds PageCommands
        // from context(); triggering one of them is how these tests press a toolbar button.
        toolbar = {&newBlankPage, &back, &forward, &refresh, &stop, &home, &favorites, &undo};
        settings.homePage = QStringLiteral("127.0.0.1:8080/home.html");
    }

    // Built anew on each call from the fixture's members, so a test that changes settings (as the
    // one clearing the home page does) does so before calling this.
    ShellContext context() {
        return {pages, dialogs, nullptr, menu, toolbar, &accountToolbar, status, hotKeys, settings};
    }
};

// The target is read when each action fires, not when PageCommands is built: back and forward
// reach the left page, and everything after the switch reaches the right one.
TEST_F(PageCommandsTest, TheToolbarsPageCommandsActOnTheTargetPage) {
    PageCommands commands(context());
    pages.target = &left;
    back.trigger();
    forward.trigger();
    pages.target = &right;
    refresh.trigger();
    stop.trigger();
    home.trigger();
    EXPECT_EQ(left.actions, QStringList({"back", "forward"}));
    EXPECT_EQ(right.actions, QStringList({"reload", "stop", "load http://127.0.0.1:8080/home.html"}));
}

// Covers two empty cases: with no target every action does nothing, and with a target but an empty
// home page the home action loads nothing either.
TEST_F(PageCommandsTest, WithoutATargetOrAHomePageNothingHappens) {
    settings.homePage.clear();
    PageCommands commands(context());
    for (QAction* action : {&back, &forward, &refresh, &stop, &home}) {
        action->trigger();  // no target chosen yet
    }
    pages.target = &left;
    home.trigger();
    EXPECT_TRUE(left.actions.isEmpty());
    EXPECT_TRUE(right.actions.isEmpty());
}

// ---- Zoom -----------------------------------------------------------------------------------------------

struct ZoomCase {
    double current;
    // 1 steps up, -1 steps down, 0 resets to 1.0 from any factor.
    int direction;
    double expected;
};

class ZoomStepTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomStepTest, StepsToTheNeighbouringFactor) {
    EXPECT_DOUBLE_EQ(zoomStep(GetParam().current, GetParam().direction), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomStepTest,
                         ::testing::Values(ZoomCase{1.0, 1, 1.1}, ZoomCase{1.0, -1, 0.9},
                                           ZoomCase{2.5, 0, 1.0},
                                           // Between steps, and the engine's rounding of a step.
                                           ZoomCase{1.3, 1, 1.5}, ZoomCase{1.3, -1, 1.25},
                                           ZoomCase{1.1000001, 1, 1.25},
                                           // The ends hold.
                                           ZoomCase{5.0, 1, 5.0}, ZoomCase{0.25, -1, 0.25}));

TEST_F(PageCommandsTest, ZoomStepsTheTargetPageAndSaysTheFactorItTook) {
    PageZoom zoom(pages, status);
    // With no target nothing is stepped and no status text is shown, so the four texts checked at
    // the end all come from the later steps.
    zoom.step(1);  // no target chosen yet
    EXPECT_TRUE(status.texts.isEmpty());
    pages.target = &left;
    zoom.step(1);
    EXPECT_DOUBLE_EQ(left.zoom, 1.1);
    zoom.step(-1);
    // Two steps down from 1.1 go through 1.0 to 0.9, one status text each.
    zoom.step(-1);
    EXPECT_DOUBLE_EQ(left.zoom, 0.9);
    pages.target = &right;
    right.zoom = 1.7;
    // The reset acts on the right page alone: 1.7 becomes 1.0, and the left page stays at 0.9.
    zoom.step(0);
    EXPECT_DOUBLE_EQ(right.zoom, 1.0);
    EXPECT_DOUBLE_EQ(left.zoom, 0.9);
    // One text per step taken, with the factor as a whole percentage: 1.1 shows as 110, then 100,
    // 90, and 100 for the reset.
    EXPECT_EQ(status.texts, QStringList({"缩放 110%", "缩放 100%", "缩放 90%", "缩放 100%"}));
}

// ---- Save as --------------------------------------------------------------------------------------------

struct SaveFormatCase {
    // A null pointer makes the test pass an empty QString as the filter, so savePageFormat has
    // only the extension to go by.
    QString (*filter)();  // null: no file type picked
    const char* path;
    Page::SaveFormat expected;
};

class SaveFormatTest : public ::testing::TestWithParam<SaveFormatCase> {};

TEST_P(SaveFormatTest, TheFileTypePickedDecidesElseTheExtension) {
    const SaveFormatCase& row = GetParam();
    EXPECT_EQ(savePageFormat(row.filter != nullptr ? row.filter() : QString(), QString::fromUtf8(row.path)),
              row.expected);
}

// With no type picked, the extension decides, ignoring case: .MHT and .mhtml give SingleFile,
// while .htm or no extension gives CompletePage. A picked type overrides the extension, so the
// HTML-only filter with a .mht path still gives HtmlOnly.
INSTANTIATE_TEST_SUITE_P(
    Formats, SaveFormatTest,
    ::testing::Values(SaveFormatCase{nullptr, "/x/page.MHT", Page::SaveFormat::SingleFile},
                      SaveFormatCase{nullptr, "/x/page.mhtml", Page::SaveFormat::SingleFile},
                      SaveFormatCase{nullptr, "/x/page.htm", Page::SaveFormat::CompletePage},
                      SaveFormatCase{nullptr, "/x/page", Page::SaveFormat::CompletePage},
                      SaveFormatCase{&htmlOnlyFilter, "/x/page.mht", Page::SaveFormat::HtmlOnly},
                      SaveFormatCase{&singleFileFilter, "/x/page.htm", Page::SaveFormat::SingleFile},
                      SaveFormatCase{&completePageFilter, "/x/page.mht", Page::SaveFormat::CompletePage}));

// The title is trimmed and its slash and backslash become underscores; .htm is added and the name
// is offered in the home folder. The three types are offered in a fixed order joined by ";;". The
// type that was picked, not the .mht extension, chooses the single-file save, and the chosen path
// is returned.
TEST(SaveAs, TheTitleNamesTheFileAndThePageIsSavedAsChosen) {
    FakePage page;
    page.currentTitle = QStringLiteral(" 报告/2024\\季度 ");
    qg::testing::ScriptedDialogs dialogs;
    // The scripted dialog returns the queued answers in order: first this path, then the file type
    // below.
    dialogs.fileAnswers.enqueue(QStringLiteral("/tmp/chosen.mht"));
    dialogs.fileTypeAnswers.enqueue(singleFileFilter());
    EXPECT_EQ(saveAs(page, dialogs, nullptr), QStringLiteral("/tmp/chosen.mht"));
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.at(0).folder, QDir::home().filePath(QStringLiteral("报告_2024_季度.htm")));
    EXPECT_EQ(dialogs.fileRequests.at(0).filter.split(QStringLiteral(";;")),
              (QStringList{completePageFilter(), singleFileFilter(), htmlOnlyFilter()}));
    EXPECT_EQ(page.actions, QStringList({"save single /tmp/chosen.mht"}));
}

// An empty title falls back to a default file name ending in .htm. The queued empty path means the
// dialog was cancelled, so saveAs returns an empty string and the page is never asked to save.
TEST(SaveAs, AnUntitledPageIsOfferedAsWebPageAndACancelledDialogSavesNothing) {
    FakePage page;
    qg::testing::ScriptedDialogs dialogs;
    dialogs.fileAnswers.enqueue(QString());
    EXPECT_EQ(saveAs(page, dialogs, nullptr), QString());
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.at(0).folder, QDir::home().filePath(QStringLiteral("网页.htm")));
    EXPECT_TRUE(page.actions.isEmpty());
}

// ---- Printing to PDF ------------------------------------------------------------------------------------

mode_t modeOf(const QString& path) {
    struct stat info {};
    // Only the permission bits (including setuid, setgid and sticky) are returned. A file that
    // cannot be stat'ed gives 0, so a missing file never matches 0644.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The engine writes a PDF for its owner alone; the user's printed document is readable like the rest of
// their files. The layout and pages chosen reach the page; a print that fails says so and changes nothing.
TEST(PdfPrint, ThePrintedFileGetsTheUsersPermissionsAndAFailureIsReported) {
    // Fixes the umask so the expected 0644 does not depend on the runner's own umask; the old mask
    // is put back at the end.
    const mode_t mask = ::umask(022);
    QTemporaryDir folder;
    const QPageLayout landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    QPageRanges pages;
    // Pages 1 to 2 appear as "1-2" in the fake page's action text, and an empty QPageRanges
    // appears as "all" below.
    pages.addRange(1, 2);

    FakePage page;
    const QString printed = folder.filePath(QStringLiteral("页面.pdf"));
    std::optional<bool> written;
    // The callback only records its flag; `written` is checked straight after the call, so with
    // the fake page the callback has run before printPdfFile returns.
    printPdfFile(page, printed, landscape, pages, nullptr, [&](bool ok) { written = ok; });
    EXPECT_EQ(written, true);
    EXPECT_EQ(page.actions, QStringList({"pdf landscape 1-2 " + printed}));
    // 0644 is 0666 with the 022 umask applied: the usual mode for the user's files, not the
    // owner-only mode the engine writes.
    EXPECT_EQ(modeOf(printed), 0644u);

    FakePage failing;
    // Makes the fake page report that the PDF could not be printed.
    failing.printsPdf = false;
    const QString missing = folder.filePath(QStringLiteral("missing.pdf"));
    const QPageLayout portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    printPdfFile(failing, missing, portrait, QPageRanges(), nullptr, [&](bool ok) { written = ok; });
    EXPECT_EQ(written, false);
    EXPECT_EQ(failing.actions, QStringList({"pdf portrait all " + missing}));
    // A failed print leaves no file behind at the requested path.
    EXPECT_FALSE(QFile::exists(missing));
    ::umask(mask);
}

}  // namespace
}  // namespace qg::page_commands
