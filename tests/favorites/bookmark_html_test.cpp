// Bookmark files of other browsers: reading what they export, the import into the store with its skips
// and cuts, the export, the round trip, and the two entries of the root's menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <QStringEncoder>
#include <QTreeWidget>

#include "common/gbk_text.h"
#include "favorites/bookmark_html.h"
#include "favorites/bookmark_transfer.h"
#include "pane_harness.h"
#include "test_files.h"
#include "utf8_text.h"

namespace qg::favorites {
// Readable failure output.
void PrintTo(const BookmarkLink& link, std::ostream* out) {
    *out << "{" << link.folder.toStdString() << " | " << link.title.toStdString() << " | "
         << link.address.toStdString() << "}";
}
bool operator==(const BookmarkLink& a, const BookmarkLink& b) {
    return a.folder == b.folder && a.title == b.title && a.address == b.address;
}
}  // namespace qg::favorites

namespace {

using namespace qg::favorites;
using qg::platform::MessageAnswer;
using qg::platform::MessageButtons;
using qg::platform::MessageIcon;
using qg::testing::PaneHarness;
using qg::testing::Shown;
using qg::testing::StoredLink;
using qg::testing::StoreFixture;
using qg::testing::u8;

// Shaped like an export of a big browser: a comment header, links at the top, toolbar and other folders
// with a nested folder, ADD_DATE/LAST_MODIFIED/ICON attributes (one ICON holding a ">"), entities, a
// separator, a description, an empty folder, lower-case tags in one part and a link with no </A>.
const char* const kBrowserExport = R"(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is an automatically generated file.
     It will be read and overwritten.
     DO NOT EDIT! <DT><A HREF="http://in-a-comment.example/">no</A> -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'none'; img-src data: *; object-src 'none'"></meta>
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>

<DL><p>
    <DT><A HREF="https://www.mozilla.org/about/" ADD_DATE="1700000000" LAST_MODIFIED="1700000001" ICON="data:image/png;base64,iVBOR>w0KGgo=">About &amp; more</A>
    <HR>
    <DT><H3 ADD_DATE="1700000002" LAST_MODIFIED="1700000003" PERSONAL_TOOLBAR_FOLDER="true">Bookmarks Toolbar</H3>
    <DD>Add bookmarks to this folder to see them displayed on the Bookmarks Toolbar
    <DL><p>
        <DT><A HREF="https://news.example/?a=1&amp;b=2" ADD_DATE="1700000004">新闻 &lt;今日&gt; &#8212; &#x4E2D;</A>
        <DD>a description that is not part of the title
        <DT><H3>论坛 &quot;开发&quot;</H3>
        <DL><p>
            <DT><A HREF='https://bbs.example/'>Bbs</A>
            <DT><A HREF=https://unquoted.example/path>Unquoted</A>
        </DL><p>
        <DT><H3>Empty folder</H3>
        <DL><p>
        </DL><p>
    </DL><p>
    <dt><h3>Other Bookmarks</h3>
    <dl><p>
        <dt><a href="https://other.example/" icon_uri="https://other.example/favicon.ico">  Other
            page  </a>
        <dt><a href="https://unclosed.example/">Unclosed
        <dt><a href="place:sort=8&amp;maxResults=10">Recent Tags</a>
    </dl><p>
</DL>
)";

TEST(BookmarkHtmlTest, ReadsABrowserExport) {
    const BookmarkFile file = readBookmarkHtml(QByteArray(kBrowserExport));
    EXPECT_EQ(file.title, "Bookmarks Menu");
    const QList<BookmarkLink> expected = {
        {"", "About & more", "https://www.mozilla.org/about/"},
        {"Bookmarks Toolbar", u8("新闻 <今日> — 中"), "https://news.example/?a=1&b=2"},
        {u8("论坛 \"开发\""), "Bbs", "https://bbs.example/"},
        {u8("论坛 \"开发\""), "Unquoted", "https://unquoted.example/path"},
        {"Other Bookmarks", "Other page", "https://other.example/"},
        {"Other Bookmarks", "Unclosed", "https://unclosed.example/"},
        {"Other Bookmarks", "Recent Tags", "place:sort=8&maxResults=10"},
    };
    EXPECT_EQ(file.links, expected);
    EXPECT_EQ(file.emptyFolders, QStringList{"Empty folder"});
    EXPECT_FALSE(file.hasUnreadParts());
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QList<BookmarkLink> links;
    QList<qsizetype> damagedTagLines = {};
    qsizetype cutOffAtLine = 0;
};

class BookmarkReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BookmarkReadTest, ReadsWhatCanBeReadAndSaysWhatCouldNot) {
    const BookmarkFile file = readBookmarkHtml(GetParam().bytes);
    EXPECT_EQ(file.links, GetParam().links);
    EXPECT_EQ(file.damagedTagLines, GetParam().damagedTagLines);
    EXPECT_EQ(file.cutOffAtLine, GetParam().cutOffAtLine);
}

QByteArray gb18030(const char* utf8) {
    QStringEncoder encoder("GB18030");
    return encoder(QString::fromUtf8(utf8));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BookmarkReadTest,
    ::testing::Values(
        ReadCase{"OlderFileInGb18030",
                 gb18030("<DL><DT><H3>收藏</H3><DL><DT><A HREF=\"http://a.example/\">中文标题</A></DL></DL>"),
                 {{u8("收藏"), u8("中文标题"), "http://a.example/"}}},
        ReadCase{"CutOffInsideATag",
                 "<DL><DT><A HREF=\"http://a.example/\">A</A><DT><A HREF=\"http://b.exa",
                 {{"", "A", "http://a.example/"}},
                 {},
                 1},
        ReadCase{"CutOffAfterAnEntry",
                 "<DL>\n<DT><A HREF=\"http://a.example/\">A</A>\n<DT><A HREF=http://b.example/",
                 {{"", "A", "http://a.example/"}},
                 {},
                 3},
        // A stray ="" ends at its line; the tag ends at its first ">" and the rest of the file is read.
        ReadCase{
            "StrayQuoteInsideATag",
            "<DL>\n<DT><A HREF=\"http://a.example/\" ADD_DATE=\">A</A>\n"
            "<DT><A HREF=\"http://b.example/\">B</A>\n<DT><H3 X=\">F</H3>\n<DL><DT><A "
            "HREF=\"http://c.example/\">C</A></DL>"
            "</DL>",
            {{"", "A", "http://a.example/"}, {"", "B", "http://b.example/"}, {"F", "C", "http://c.example/"}},
            {2, 4}},
        ReadCase{"UnclosedComment",
                 "<DL><DT><A HREF=\"http://a.example/\">A</A>\n<!-- <DT><A HREF=\"http://b.example/\">B</A>",
                 {{"", "A", "http://a.example/"}},
                 {},
                 2},
        ReadCase{"QuotedValuesMayHoldAnything",
                 "<DL><DT><A HREF=\"http://a.example/?q='x'\" TITLE='a \"b\" >c'>A</A></DL>",
                 {{"", "A", "http://a.example/?q='x'"}}},
        ReadCase{
            "UnbalancedListsAndUnknownEntities",
            "</DL></DL><DL><DT><A HREF=\"http://a.example/?x=&bogus;&#0;&#xD800;\">&bogus; &#99999999;</A>",
            {{"", "&bogus; &#99999999;", "http://a.example/?x=&bogus;&#0;&#xD800;"}}},
        ReadCase{"AnApostropheInATitle",
                 "<DL><DT><A HREF=\"http://a.example/\">Tom's page</A></DL>",
                 {{"", "Tom's page", "http://a.example/"}}},
        ReadCase{"NotABookmarkFile", "just some text, no tags at all", {}}, ReadCase{"Empty", "", {}},
        ReadCase{"BinaryNoise", QByteArray("\x00\xff<\x01\xfe>\x80", 7), {}}),
    [](const auto& info) { return std::string(info.param.name); });

class BookmarkImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.store.isOpen()); }

    QList<StoredLink> links() const { return qg::testing::storedLinks(f.databasePath()); }
    QStringList categoryRows() const { return qg::testing::storedCategoryRows(f.databasePath()); }

    StoreFixture f;
};

TEST_F(BookmarkImportTest, NestedFoldersBecomeTheirInnermostFolderAndTopLinksTheHeading) {
    const BookmarkImportOutcome outcome =
        importBookmarks(f.store, readBookmarkHtml(QByteArray(kBrowserExport)), {}, "bookmarks");
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.added, 6);  // the place: query of the export is no favourite
    EXPECT_EQ(outcome.notWebAddresses, 1);
    EXPECT_EQ(categoryRows(), (QStringList{"Bookmarks Menu", "Bookmarks Toolbar", u8("论坛 \"开发\""),
                                           "Other Bookmarks", "Empty folder"}));
    EXPECT_EQ(links().at(0),
              (StoredLink{"Bookmarks Menu", "About & more", "https://www.mozilla.org/about/"}));
    EXPECT_EQ(links().at(2), (StoredLink{u8("论坛 \"开发\""), "Bbs", "https://bbs.example/"}));
    EXPECT_FALSE(f.store.inTransaction());
}

TEST_F(BookmarkImportTest, SkipsWhatTheBookmarkDialogRefusesAndCutsToTheColumns) {
    ASSERT_TRUE(f.store.addCategory("Old"));
    ASSERT_TRUE(f.store.addLink("Old", u8("Émile"), "http://stored.example/"));
    const QString longName = QString(60, QChar(u'中'));                   // 120 GBK bytes
    const QString longFolder = QString(49, u'f') + QStringLiteral("😀x");  // a pair across the cut
    BookmarkFile file;
    file.links = {
        {"New", u8("émile"), "http://new1.example/"},                // name stored, other letter case
        {"New", "Fresh", "http://stored.example/"},                  // address stored
        {"New", "Twice", "http://twice1.example/"},                  // added
        {"New", "TWICE", "http://twice2.example/"},                  // a name added just before
        {"New", "  ", "http://blank.example/"},                      // blank name
        {"New", "No address", "  "},                                 // blank address
        {"New", longName, "http://long.example/"},                   // cut to 100 bytes
        {longFolder, "In a long folder", "http://folder.example/"},  // category cut to 49 characters
        {"New", "Too long address", "http://x.example/" + QString(300, u'a')},  // the column refuses it
        {"old", "Into old", "http://old.example/"},  // an existing category in other letter case
    };
    const BookmarkImportOutcome outcome = importBookmarks(f.store, file, {u8("Émile")}, "fallback");
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.added, 4);
    EXPECT_EQ(categoryRows(), (QStringList{"Old", "New", QString(49, u'f')}));
    const QList<StoredLink> expected = {
        {"Old", u8("Émile"), "http://stored.example/"},
        {"New", "Twice", "http://twice1.example/"},
        {"New", QString(50, QChar(u'中')), "http://long.example/"},
        {QString(49, u'f'), "In a long folder", "http://folder.example/"},
        {"old", "Into old", "http://old.example/"},
    };
    EXPECT_EQ(links(), expected);
}

TEST_F(BookmarkImportTest, OnlyWebAndFileAddressesBecomeFavouritesAndTheSkipsAreCounted) {
    ASSERT_TRUE(f.store.addCategory("Old"));
    ASSERT_TRUE(f.store.addLink("Old", "Known", "http://known.example/"));
    BookmarkFile file;
    file.links = {
        {"Firefox", "Most Visited", "place:sort=8&maxResults=10"},
        {"Firefox", "Recent Tags", "PLACE:type=6&sort=14"},
        {"Firefox", "Bookmarklet", "javascript:alert(1)"},
        {"Firefox", "Data", "data:text/html,<b>x</b>"},
        {"Firefox", "Web", "https://web.example/"},
        {"Firefox", "Plain", "HTTP://plain.example/"},
        {"Firefox", "Files", "ftp://files.example/pub/"},
        {"Firefox", "Local", "file:///home/u/notes.html"},
        {"Firefox", "Again", "http://known.example/"},  // address stored
        {"Firefox", "Known", "http://other.example/"},  // name stored
        {"Firefox", "  ", "http://blank.example/"},     // no name
    };
    const BookmarkImportOutcome outcome = importBookmarks(f.store, file, {"Known"}, "fallback");
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.added, 4);
    EXPECT_EQ(outcome.notWebAddresses, 4);
    EXPECT_EQ(outcome.duplicates, 2);
    EXPECT_EQ(outcome.unusable, 1);
    for (const StoredLink& link : links()) {
        EXPECT_TRUE(isImportableAddress(link.address)) << link.address.toStdString();
    }
    EXPECT_EQ(bookmarkImportReport(outcome),
              u8("共导入：4个地址。\r\n跳过7个：2个名称或地址已经存在，4个不是网页地址（如 place: 查询），"
                 "1个缺少名称或地址，或无法保存。"));
}

TEST_F(BookmarkImportTest, NothingNewRollsEverythingBack) {
    ASSERT_TRUE(f.store.addCategory("Old"));
    ASSERT_TRUE(f.store.addLink("Old", "Known", "http://known.example/"));
    BookmarkFile file;
    file.links = {{"Fresh folder", "Other name", "http://known.example/"}};
    file.emptyFolders = {"Empty"};
    const BookmarkImportOutcome outcome = importBookmarks(f.store, file, {"Known"}, "fallback");
    EXPECT_FALSE(outcome.committed);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(categoryRows(), QStringList{"Old"});
    EXPECT_FALSE(f.store.inTransaction());
}

TEST(BookmarkCategoryTest, TopLinksGoToTheHeadingOrTheFallback) {
    EXPECT_EQ(bookmarkCategory(" Folder ", "Heading", "file"), "Folder");
    EXPECT_EQ(bookmarkCategory("", " Heading ", "file"), "Heading");
    EXPECT_EQ(bookmarkCategory("", "", "file"), "file");
}

TEST(BookmarkRoundTripTest, ExportThenImportIntoAnEmptyStoreGivesTheSameCategoriesAndLinks) {
    QList<StoredLink> before;
    QStringList categoriesBefore;
    QByteArray exported;
    int count = 0;
    {
        StoreFixture source;
        FavoritesStore& store = source.store;
        for (const char* category : {"新闻 & <时事>", "Tools", "空的"}) {
            ASSERT_TRUE(store.addCategory(u8(category)));
        }
        ASSERT_TRUE(
            store.addLink(u8("新闻 & <时事>"), u8("\"引号\" 'and' &amp;"), "http://a.example/?x=1&y=<2>"));
        ASSERT_TRUE(store.addLink(u8("新闻 & <时事>"), u8("Ünïcode 😀"), u8("http://例子.测试/路径")));
        ASSERT_TRUE(store.addLink("Tools", "Tool", "file:///tmp/a%20b.html"));
        before = qg::testing::storedLinks(source.databasePath());
        categoriesBefore = store.listCategories();
        exported = exportBookmarks(store, u8("收藏夹"), &count);
    }
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(exported.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));

    StoreFixture target;
    const BookmarkImportOutcome outcome =
        importBookmarks(target.store, readBookmarkHtml(exported), {}, "bookmarks");
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.added, 3);
    EXPECT_EQ(target.store.listCategories(), categoriesBefore);
    // The export lists each category's links by name, so compare without the row order.
    QList<StoredLink> after = qg::testing::storedLinks(target.databasePath());
    const auto byName = [](const StoredLink& a, const StoredLink& b) { return a.name < b.name; };
    std::sort(before.begin(), before.end(), byName);
    std::sort(after.begin(), after.end(), byName);
    EXPECT_EQ(after, before);
}

// Names as the store may hold them: what a file would take for its own layout is written so that it comes
// back exactly, and a second import of the export finds the same names.
TEST(BookmarkRoundTripTest, NamesKeepEverySpaceAndLineBreak) {
    const QStringList names = {
        u8("\t制表\t"),     u8("\n换行\r\n"), u8("\u3000全角\u3000"), u8("\u00a0不断行\u00a0"),
        u8("  两端空格  "), u8("中\t间\n有"), u8("&amp; <b>"),        u8("a  b"),
    };
    QList<BookmarkFolder> folders;
    for (const QString& name : names) {
        folders.append({name, {{{}, name, QStringLiteral("http://a.example/")}}});
    }
    const BookmarkFile first = readBookmarkHtml(writeBookmarkHtml(u8("\u3000标题 "), folders));
    EXPECT_EQ(first.title, u8("\u3000标题 "));
    ASSERT_EQ(first.links.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(first.links.at(i).title, names.at(i)) << i;
        EXPECT_EQ(first.links.at(i).folder, names.at(i)) << i;
    }
    EXPECT_FALSE(first.hasUnreadParts());
    // A browser's &nbsp; is a no-break space too.
    EXPECT_EQ(
        readBookmarkHtml("<DL><DT><A HREF=\"http://a.example/\">&nbsp;a&nbsp;</A></DL>").links.value(0).title,
        u8("\u00a0a\u00a0"));
}

class RootMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.store().isOpen());
        ASSERT_TRUE(h.store().addCategory("Mine"));
        ASSERT_TRUE(h.store().addLink("Mine", "Home", "http://home.example/"));
        h.pane().rebuildTree();
    }

    void choose(const QString& text) {
        h.rightClick(h.node());
        ASSERT_TRUE(h.pane().rootMenu()->isVisible());
        EXPECT_FALSE(h.menuShown()) << "the root shows its own menu, not the one of categories and links";
        for (QAction* action : h.pane().rootMenu()->actions()) {
            if (action->text() == text) {
                h.pane().rootMenu()->hide();
                action->trigger();
                h.processEvents();
                return;
            }
        }
        FAIL() << "no root menu item " << text.toStdString();
    }

    PaneHarness h;
};

TEST_F(RootMenuTest, ImportsAFileAfterShowingTheCountAndRebuildsTheTree) {
    const QString path = h.fixture.home.root() + QStringLiteral("/bookmarks.html");
    qg::testing::putFileBytes(path, QByteArray(kBrowserExport));
    h.dialogs.fileAnswers.enqueue(path);
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);
    choose(u8("导入书签..."));
    EXPECT_EQ(h.shown(),
              (QList<Shown>{{u8("共找到7个可供导入的网站。\r\n点击确定导入到数据库中，点击取消返回。"),
                             u8("提示"), MessageButtons::OkCancel, MessageIcon::Information},
                            {u8("共导入：6个地址。\r\n跳过1个：1个不是网页地址（如 place: 查询）。"),
                             u8("成功"), MessageButtons::Ok, MessageIcon::Information}}));
    EXPECT_NE(h.node({"Other Bookmarks"}), nullptr) << h.treeShape().toStdString();
    EXPECT_EQ(h.links().size(), 7);
}

TEST_F(RootMenuTest, TheImportSaysWhatItCouldNotRead) {
    const QString path = h.fixture.home.root() + QStringLiteral("/damaged.html");
    qg::testing::putFileBytes(path,
                              "<DL>\n<DT><A HREF=\"http://a.example/\" ICON=\">A</A>\n"
                              "<DT><A HREF=\"http://b.example/\">B</A>\n<DT><A HREF=\"http://c.exa");
    h.dialogs.fileAnswers.enqueue(path);
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Cancel);
    choose(u8("导入书签..."));
    ASSERT_EQ(h.shown().size(), 1);
    EXPECT_EQ(h.shown()[0].text,
              u8("共找到2个可供导入的网站。\r\n有1个标记残缺（第2行），只读出了其中能读的部分。"
                 "第4行起的其余部分无法读取。\r\n点击确定导入到数据库中，点击取消返回。"));
    EXPECT_EQ(h.links().size(), 1);
}

TEST_F(RootMenuTest, AFileWithoutLinksAndAnUnreadableOneSaySo) {
    const QString empty = h.fixture.home.root() + QStringLiteral("/empty.html");
    qg::testing::putFileBytes(empty, "<html><body>nothing</body></html>");
    h.dialogs.fileAnswers.enqueue(empty);
    choose(u8("导入书签..."));
    h.dialogs.fileAnswers.enqueue(h.fixture.home.root() + QStringLiteral("/missing.html"));
    choose(u8("导入书签..."));
    ASSERT_EQ(h.shown().size(), 2);
    EXPECT_EQ(h.shown()[0], (Shown{u8("没有找到可供导入的网站。"), u8("提示"), MessageButtons::Ok,
                                   MessageIcon::Information}));
    EXPECT_TRUE(h.shown()[1].text.startsWith(u8("无法读取书签文件："))) << h.shown()[1].text.toStdString();
    EXPECT_EQ(h.links().size(), 1);
}

TEST_F(RootMenuTest, ExportsEveryLinkToTheChosenFile) {
    const QString path = h.fixture.home.root() + QStringLiteral("/out.html");
    h.dialogs.fileAnswers.enqueue(path);
    choose(u8("导出书签..."));
    EXPECT_EQ(
        h.shown(),
        (QList<Shown>{{u8("共导出：1个地址。"), u8("成功"), MessageButtons::Ok, MessageIcon::Information}}));
    const BookmarkFile file = readBookmarkHtml(qg::testing::fileBytes(path));
    EXPECT_EQ(file.links, (QList<BookmarkLink>{{"Mine", "Home", "http://home.example/"}}));

    // A folder that cannot take the file: the message names it and no file appears.
    const QString nowhere = h.fixture.home.root() + QStringLiteral("/no-such-folder/out.html");
    h.dialogs.messages.clear();
    h.dialogs.fileAnswers.enqueue(nowhere);
    choose(u8("导出书签..."));
    ASSERT_EQ(h.shown().size(), 1);
    EXPECT_TRUE(h.shown()[0].text.startsWith(u8("导出失败："))) << h.shown()[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

}  // namespace
