// The page dumps on a fake page: what each way of reading the page writes, and that the file is opened.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "fake_page.h"
#include "page_commands/page_dumps.h"
#include "scripted_dialogs.h"
#include "shell/file_opener.h"
#include "test_files.h"

namespace qg::page_commands {
namespace {

using shell::ScriptOutcome;

// Records each path it is asked to open and reports success, so the test can check which files
// would be opened and in what order.
class RecordingOpener final : public shell::FileOpener {
public:
    bool open(const QString& path) override {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

struct DumpRow {
    const char* name;
    bool hasTarget;
    // A factory rather than a value, so each of the two script names gets an answer of its own.
    std::function<testing::FakePage::Answer()> answer;  // of core.outerHtml and core.cookieText
    QByteArray expected;
};

class PageDumpsTest : public ::testing::TestWithParam<DumpRow> {};

TEST_P(PageDumpsTest, WritesWhatThePageGaveOrAnEmptyFileAndOpensIt) {
    const DumpRow& row = GetParam();
    QTemporaryDir folder;
    testing::FakePage page;
    page.answers.insert(QStringLiteral("core.outerHtml"), row.answer());
    page.answers.insert(QStringLiteral("core.cookieText"), row.answer());
    testing::FakePageProvider pages;
    // The NoTargetYet row leaves the provider without a page, so no script runs at all.
    pages.target = row.hasTarget ? &page : nullptr;
    testing::ScriptedDialogs dialogs;
    RecordingOpener opener;
    // Both dumps are written into the temporary folder, which acts as the program folder.
    PageDumps dumps(pages, dialogs, nullptr, opener, folder.path());

    dumps.dumpSource();
    dumps.dumpCookie();
    const QString source = folder.filePath(PageDumps::sourceFileName());
    const QString cookie = folder.filePath(PageDumps::cookieFileName());
    // Every failure row, and the row without a target, still writes a file, just an empty one.
    EXPECT_EQ(testing::fileBytes(source), row.expected);
    EXPECT_EQ(testing::fileBytes(cookie), row.expected);
    EXPECT_TRUE(QFileInfo(source).isFile());
    // Clearing the user bits (Qt maps them to the current user, who owns the file here) leaves
    // exactly owner read and write: no group or other bits may remain.
    EXPECT_EQ(QFile::permissions(cookie) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner)
        << "the cookies are the owner's alone";
    // Both files are opened, in the order of the two calls, whatever the page answered.
    EXPECT_EQ(opener.opened, (QStringList{source, cookie}));
    // No message is shown for any row, failures included; only a file that cannot be written
    // produces one (see the next test).
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PageDumpsTest,
    ::testing::Values(
        DumpRow{"Text", true, [] { return testing::FakePage::answerWith(QStringLiteral("页𠀀a")); },
                // GBK for 页, GB18030 four bytes for 𠀀, which GBK lacks.
                QByteArray("\xD2\xB3\x95\x32\x82\x36"
                           "a")},
        DumpRow{"PageGone", true, [] { return testing::FakePage::answerWith(ScriptOutcome::PageGone); }, {}},
        DumpRow{"ScriptError",
                true,
                [] { return testing::FakePage::answerWith(ScriptOutcome::ScriptError); },
                {}},
        DumpRow{"TimedOut", true, [] { return testing::FakePage::answerWith(ScriptOutcome::TimedOut); }, {}},
        DumpRow{"NoTargetYet", false, [] { return testing::FakePage::answerWith(QStringLiteral("x")); }, {}}),
    [](const ::testing::TestParamInfo<DumpRow>& info) { return std::string(info.param.name); });

// The dump goes to a folder that does not exist, so the write fails before any file is made.
TEST(PageDumpsFailure, AFileThatCannotBeWrittenSaysOperationFailedAndKeepsTheOldFile) {
    QTemporaryDir folder;
    testing::FakePage page;
    page.answers.insert(QStringLiteral("core.cookieText"),
                        testing::FakePage::answerWith(QStringLiteral("a=1")));
    testing::FakePageProvider pages;
    pages.target = &page;
    testing::ScriptedDialogs dialogs;
    RecordingOpener opener;
    // A missing program folder: nothing can be written into it.
    PageDumps dumps(pages, dialogs, nullptr, opener, folder.filePath(QStringLiteral("missing")));
    dumps.dumpCookie();
    // Exactly one message, and the file is then not opened.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("操作失败")});
    EXPECT_TRUE(opener.opened.isEmpty());
    // The parent folder stays empty: neither the missing folder nor any temporary file was
    // created.
    EXPECT_TRUE(testing::folderEntries(folder.path()).isEmpty());
}

}  // namespace
}  // namespace qg::page_commands
