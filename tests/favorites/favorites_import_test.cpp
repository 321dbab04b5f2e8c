// Import of shortcut folders: reading .url files, the scan, and the import transaction.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <filesystem>
#include <fstream>

#include "common/gbk_text.h"
#include "favorites/favorites_import.h"
#include "favorites/shortcut_file.h"
#include "favorites/shortcut_scan.h"
#include "favorites_fixture.h"
#include "shortcut_tree.h"
#include "utf8_text.h"

namespace {

using namespace qg::favorites;
using qg::testing::ShortcutTree;
using qg::testing::storedCategoryRows;
using qg::testing::StoredLink;
using qg::testing::storedLinks;
using qg::testing::StoreFixture;

using qg::testing::u8;

// `text` is the .url file content and `url` the expected address, both UTF-8 passed through `u8`.
struct IniCase {
    const char* text;
    const char* url;
};

class IniValueTest : public ::testing::TestWithParam<IniCase> {};

// Across the cases, the section and key match in any letter case and whitespace around them is
// ignored. Surrounding quotes are stripped. Only the first URL key of the section counts, even
// when its value is empty. Keys in other sections, keys with extra letters, `;` comment lines and
// keys before any section give an empty result.
TEST_P(IniValueTest, ReadsTheAddressAsTheProfileReaderDoes) {
    EXPECT_EQ(readIniValue(u8(GetParam().text), "InternetShortcut", "URL"), u8(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IniValueTest,
    ::testing::Values(
        IniCase{"[InternetShortcut]\r\nURL=http://a.example/\r\n", "http://a.example/"},
        IniCase{"[internetshortcut]\nurl = http://a.example/ \n", "http://a.example/"},
        IniCase{"  [ InternetShortcut ]  \r\n\tUrl\t=\t\"http://quoted.example/\"\r\n",
                "http://quoted.example/"},
        IniCase{"[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://a/\r\nIconIndex=0\r\n",
                "http://a/"},
        IniCase{"[InternetShortcut]\r\nURL=http://a/?q=1=2&x='y'\r\n", "http://a/?q=1=2&x='y'"},
        IniCase{"[InternetShortcut]\r\nURL=http://first/\r\nURL=http://second/\r\n", "http://first/"},
        IniCase{"[InternetShortcut]\r\nURL=\r\nURL=http://second/\r\n", ""},
        IniCase{"[Other]\r\nURL=http://other/\r\n", ""}, IniCase{"URL=http://no-section/\r\n", ""},
        IniCase{"[InternetShortcut]\r\nURLX=http://no/\r\n;URL=http://comment/\r\n", ""},
        IniCase{"[InternetShortcut]\r\nIconFile=x\r\n[Other]\r\nURL=http://other/\r\n", ""},
        IniCase{"", ""}));

// GBK, UTF-8, UTF-8 with a BOM, and UTF-16LE with a BOM must all decode back to the same text.
TEST(ShortcutFileTest, DecodesTheEncodingsWindowsWrites) {
    const QString text = u8("[InternetShortcut]\r\nURL=http://例子.cn/?q=中文\r\n");
    EXPECT_EQ(decodeIniText(qg::text::toGbk(text)), text);
    EXPECT_EQ(decodeIniText(text.toUtf8()), text);
    EXPECT_EQ(decodeIniText("\xEF\xBB\xBF" + text.toUtf8()), text);
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    EXPECT_EQ(decodeIniText(QByteArray("\xFF\xFE") + QByteArray(utf16.encode(text))), text);
}

// A file that cannot be opened yields a null string, not a failure.
TEST(ShortcutFileTest, AnUnreadableFileHasNoAddress) {
    EXPECT_EQ(readShortcutUrl(std::filesystem::path("/nonexistent/x.url")), QString());
}

struct TitleCase {
    const char* fileName;
    const char* title;
};

class ShortcutTitleTest : public ::testing::TestWithParam<TitleCase> {};

// The title is the file name with a trailing `.url` suffix (any case) removed, trimmed, and cut so
// its GBK length stays within 100 bytes without splitting a character.
TEST_P(ShortcutTitleTest, CutsAt100GbkBytesOnACharacterAndTrims) {
    const QString title = shortcutTitle(u8(GetParam().fileName));
    EXPECT_EQ(title, u8(GetParam().title));
    EXPECT_LE(qg::text::gbkLength(title), 100);
}

// 99 one-byte characters, so any two-byte GBK character after them would make 101.
const std::string kNinetyNine(99, 'a');
// Each 中 takes 2 GBK bytes, so 50 of them are exactly 100 bytes.
const std::string kFiftyChinese = [] {
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text += "中";
    }
    return text;
}();
// 50×中 plus 文 is 102 bytes, so the cut drops 文 and keeps the 100-byte prefix.
const std::string kTooLongChinese = kFiftyChinese + "文.url";
const std::string kAsciiThenChinese = kNinetyNine + "中.url";

// "no dot" keeps the whole name, and names that are only `.url` or spaces before it give an empty
// title.
INSTANTIATE_TEST_SUITE_P(
    Names, ShortcutTitleTest,
    ::testing::Values(TitleCase{"百度.url", "百度"}, TitleCase{"a.b.URL", "a.b"},
                      TitleCase{"  spaced title  .url", "spaced title"}, TitleCase{"no dot", "no dot"},
                      TitleCase{".url", ""}, TitleCase{"   .url", ""},
                      TitleCase{kTooLongChinese.c_str(), kFiftyChinese.c_str()},  // 100 bytes exactly
                      TitleCase{kAsciiThenChinese.c_str(), kNinetyNine.c_str()},  // 中 would make 101
                      TitleCase{"😀 smile.url", "😀 smile"}));

// Renders each candidate as its path relative to `root` plus "@" and its folder name, so order,
// placement and folder attribution compare as one list.
QStringList relativePaths(const QList<ShortcutCandidate>& candidates, const QString& root) {
    QStringList paths;
    for (const ShortcutCandidate& candidate : candidates) {
        paths.append(QDir(root).relativeFilePath(candidate.path) + " @" + candidate.folderName);
    }
    return paths;
}

// The expected list shows files before subfolders, the suffix matched in any case, `.bak`, `.txt`
// and a bare `url` name skipped, the hidden folder skipped, and `folderName` as the immediate
// parent's name. The two symlinks leading back up would recurse without end if followed. A
// trailing slash gives the same result, and an empty or missing root gives none.
TEST(ShortcutScanTest, FindsShortcutsFilesFirstAndSurvivesLinkLoops) {
    ShortcutTree tree;
    tree.shortcut("Favorites/b.url", "http://b/");
    tree.shortcut("Favorites/A.URL", "http://a/");
    tree.file("Favorites/notes.txt", "URL=http://no/");
    tree.file("Favorites/c.url.bak", "[InternetShortcut]\r\nURL=http://no/\r\n");
    tree.file("Favorites/url", "[InternetShortcut]\r\nURL=http://no/\r\n");
    tree.shortcut("Favorites/.hidden/x.url", "http://hidden/");
    tree.shortcut("Favorites/Sub1/d.url", "http://d/");
    tree.shortcut("Favorites/sub2/e.Url", "http://e/");
    tree.shortcut("Favorites/sub2/deeper/f.url", "http://f/");
    tree.folder("Favorites/empty");
    tree.symlink("Favorites/loop", ".");                // back to the top
    tree.symlink("Favorites/sub2/deeper/up", "../..");  // back to the top from below
    tree.symlink("Favorites/dangling", "nowhere");

    const QString root = tree.path("Favorites");
    const QStringList expected = {"A.URL @Favorites", "b.url @Favorites", "Sub1/d.url @Sub1",
                                  "sub2/e.Url @sub2", "sub2/deeper/f.url @deeper"};
    EXPECT_EQ(relativePaths(scanForShortcuts(root), root), expected);
    EXPECT_EQ(relativePaths(scanForShortcuts(root + "/"), root), expected);
    EXPECT_TRUE(scanForShortcuts(QString()).isEmpty());
    EXPECT_TRUE(scanForShortcuts(tree.path("missing")).isEmpty());
}

// The folder and file names are raw GBK bytes on disk and must come back as the right text. File
// contents are decoded per file, whether GBK or UTF-8.
TEST(ShortcutScanTest, ReadsWindowsNamesAndContentsInGbk) {
    ShortcutTree tree;
    const QByteArray folder = qg::text::toGbk(u8("中文收藏"));
    const QByteArray name = qg::text::toGbk(u8("百度一下，你就知道.url"));
    tree.rawFile("Top/" + folder + "/" + name,
                 qg::text::toGbk(u8("[InternetShortcut]\r\nURL=http://www.baidu.com/s?wd=中文\r\n")));
    tree.rawFile("Top/" + u8("新浪.url").toUtf8(),
                 u8("[InternetShortcut]\r\nURL=http://sina.cn/新闻\r\n").toUtf8());

    const QList<ShortcutCandidate> found = scanForShortcuts(tree.path("Top"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].fileName, u8("新浪.url"));
    EXPECT_EQ(found[0].folderName, "Top");
    EXPECT_EQ(readShortcutUrl(found[0].file), u8("http://sina.cn/新闻"));
    EXPECT_EQ(found[1].fileName, u8("百度一下，你就知道.url"));
    EXPECT_EQ(found[1].folderName, u8("中文收藏"));
    EXPECT_EQ(shortcutTitle(found[1].fileName), u8("百度一下，你就知道"));
    EXPECT_EQ(readShortcutUrl(found[1].file), u8("http://www.baidu.com/s?wd=中文"));
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.store.isOpen()); }

    // Passes every stored link name as the known-name list, so titles already stored count as
    // taken. After every run, including one that rolls back, no transaction may be left open.
    ImportOutcome runImport(const QString& folder) {
        QStringList names;  // the pane's link name list: every stored link name
        for (const StoredLink& link : storedLinks(fixture.databasePath())) {
            names.append(link.name);
        }
        const ImportOutcome outcome = importShortcuts(fixture.store, scanForShortcuts(folder), names);
        EXPECT_FALSE(fixture.store.inTransaction());
        return outcome;
    }
    QList<StoredLink> links() { return storedLinks(fixture.databasePath()); }

    StoreFixture fixture;
    ShortcutTree tree;
};

// The first run skips a title and an address already stored in other letter case, a shortcut with
// no URL, a blank title, a non-shortcut file and a symlink loop. "Headlines" keeps the folder's
// spelling "news", yet no category row is added because "NEWS" matches. The second run finds only
// duplicates, adds 0 and does not commit.
TEST_F(ImportTest, AddsWhatIsNewAndASecondRunAddsNothing) {
    ASSERT_TRUE(fixture.store.addCategory("NEWS"));
    ASSERT_TRUE(fixture.store.addLink("NEWS", "Existing Name", "http://existing/"));
    tree.shortcut("Favorites/Google.url", "http://google.example/");
    tree.shortcut("Favorites/existing name.url", "http://other-address/");  // title taken, other case
    tree.shortcut("Favorites/Copy.url", "HTTP://EXISTING/");                // address taken, other case
    tree.shortcut("Favorites/Sub1/One.URL", "http://one.example/");
    tree.file("Favorites/Sub1/blank.url", "[InternetShortcut]\r\nIconIndex=1\r\n");
    tree.shortcut("Favorites/Sub1/   .url", "http://blank-title/");
    tree.shortcut("Favorites/news/Headlines.url", "http://headlines/");  // category exists as NEWS
    tree.file("Favorites/news/readme.txt", "text");
    tree.symlink("Favorites/news/loop", "..");

    const ImportOutcome first = runImport(tree.path("Favorites"));
    EXPECT_EQ(first.added, 3);
    EXPECT_TRUE(first.committed);
    const QList<StoredLink> expected = {{"NEWS", "Existing Name", "http://existing/", 0},
                                        {"Favorites", "Google", "http://google.example/", 0},
                                        {"news", "Headlines", "http://headlines/", 0},
                                        {"Sub1", "One", "http://one.example/", 0}};
    EXPECT_EQ(links(), expected);
    EXPECT_EQ(storedCategoryRows(fixture.databasePath()), (QStringList{"NEWS", "Favorites", "Sub1"}));

    const ImportOutcome second = runImport(tree.path("Favorites"));
    EXPECT_EQ(second.added, 0);
    EXPECT_FALSE(second.committed);
    EXPECT_EQ(links(), expected);
    EXPECT_EQ(storedCategoryRows(fixture.databasePath()), (QStringList{"NEWS", "Favorites", "Sub1"}));
}

// Titles within one run may repeat across folders. The third shortcut is skipped because its
// address was added earlier in the same run.
TEST_F(ImportTest, NewTitlesRepeatButAddressesAreAddedOnce) {
    tree.shortcut("Top/A/Same.url", "http://one/");
    tree.shortcut("Top/B/Same.url", "http://two/");
    tree.shortcut("Top/C/Again.url", "http://one/");
    const ImportOutcome outcome = runImport(tree.path("Top"));
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(links(), (QList<StoredLink>{{"A", "Same", "http://one/", 0}, {"B", "Same", "http://two/", 0}}));
}

// Each rejected insert (category of 51 characters, address over 300 characters) skips only its own
// shortcut. "Kept" is still committed.
TEST_F(ImportTest, AFailingStatementSkipsOnlyItsShortcut) {
    const QString longFolder = QString(51, u'f');
    tree.shortcut("Top/" + longFolder + "/Lost.url", "http://lost/");  // category too long
    tree.shortcut("Top/Kept.url", "http://kept/");
    tree.shortcut("Top/TooLong.url", "http://x/" + QString(300, u'x'));  // address too long
    const ImportOutcome outcome = runImport(tree.path("Top"));
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(links(), (QList<StoredLink>{{"Top", "Kept", "http://kept/", 0}}));
}

// The "Lonely" category is created during the transaction, then rolled back with it because no
// link was added, leaving both tables empty.
TEST_F(ImportTest, NothingAddedRollsBackTheCategoriesAddedOnTheWay) {
    tree.shortcut("Top/Lonely/TooLong.url", "http://x/" + QString(300, u'x'));
    const ImportOutcome outcome = runImport(tree.path("Top"));
    EXPECT_EQ(outcome.added, 0);
    EXPECT_FALSE(outcome.committed);
    EXPECT_TRUE(links().isEmpty());
    EXPECT_TRUE(storedCategoryRows(fixture.databasePath()).isEmpty());
}

}  // namespace
