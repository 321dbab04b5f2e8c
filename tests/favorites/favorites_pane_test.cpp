// The favorites pane in a window on the display: what the user sees, the messages, and what the database
// holds afterwards.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "favorites/favorites_session.h"
#include "pane_harness.h"
#include "platform/app_paths.h"
#include "qt_message_noise.h"
#include "shortcut_tree.h"
#include "utf8_text.h"

namespace {

using namespace qg::favorites;
using qg::platform::MessageAnswer;
using qg::platform::MessageButtons;
using qg::platform::MessageIcon;
using qg::testing::PaneHarness;
using qg::testing::Shown;
using qg::testing::StoredLink;

using qg::testing::u8;

const MessageButtons Ok = MessageButtons::Ok;
const MessageButtons OkCancel = MessageButtons::OkCancel;
const MessageIcon Info = MessageIcon::Information;
const MessageIcon Error = MessageIcon::Critical;

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.store().isOpen()); }

    // Two categories, one of them with two links, and an empty one.
    void addSampleFavorites() {
        ASSERT_TRUE(h.store().addCategory(u8("新闻")));
        ASSERT_TRUE(h.store().addCategory("Empty"));
        ASSERT_TRUE(h.store().addLink(u8("新闻"), "Sina", "http://sina.example/"));
        ASSERT_TRUE(h.store().addLink(u8("新闻"), "BBC", "http://bbc.example/"));
        h.pane().rebuildTree();
    }

    PaneHarness h;
};

// treeShape writes each node as name:image with its children in braces, and the root has no image.
// Here an empty category gets 0, a category with links 1 and a link 2. Names come out sorted, so
// BBC precedes Sina although it was added second, and Empty precedes 新闻.
TEST_F(PaneTest, TheTreeShowsCategoriesAndLinksWithTheirImages) {
    EXPECT_EQ(h.treeShape(), u8("全部"));
    addSampleFavorites();
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:0 新闻:1{BBC:2 Sina:2}}"));
    // The link name list and its combo box hold the same sorted names as the category's children
    // in the tree.
    EXPECT_EQ(h.pane().linkNames(), (QStringList{"BBC", "Sina"}));
    ASSERT_EQ(h.pane().linkNameList()->count(), 2);
    EXPECT_EQ(h.pane().linkNameList()->itemText(1), "Sina");
    // Each link node keeps its address under AddressRole, apart from the shown name.
    EXPECT_EQ(h.node({u8("新闻"), "Sina"})->data(0, FavoritesPane::AddressRole).toString(),
              "http://sina.example/");
    // The root starts expanded and a category collapsed, so later tests expand a category before
    // pointing at one of its links.
    EXPECT_TRUE(h.node()->isExpanded());
    EXPECT_FALSE(h.node({u8("新闻")})->isExpanded());
    EXPECT_EQ(h.pane().categoryTree()->objectName(), u8("树型框1"));
    EXPECT_EQ(h.pane().categoryTree()->width(), 255);
}

// The typed name is stored and shown with every space removed (" My  News " becomes MyNews). The
// success message quotes the input exactly as typed.
TEST_F(PaneTest, AddOnTheRootAsksForACategoryNameWithoutSpaces) {
    h.dialogs.textAnswers.enqueue(u8(" My  News "));
    h.pane().addButton()->click();
    EXPECT_EQ(h.dialogs.textPrompts, QStringList{u8("请输入新目录分类名称。")});
    EXPECT_EQ(h.shown(), (QList<Shown>{{u8("添加目录分类：\" My  News \"成功。"), u8("提示"), Ok, Info}}));
    EXPECT_EQ(h.treeShape(), u8("全部{MyNews:0}"));

    // The same name again, in other letter case and with other spaces, is refused.
    h.dialogs.messages.clear();
    // The duplicate check ignores letter case and spaces: "my news" matches the stored MyNews, and
    // the refusal quotes the input as typed.
    h.dialogs.textAnswers.enqueue(u8("my news"));
    h.pane().addButton()->click();
    EXPECT_EQ(
        h.shown(),
        (QList<Shown>{{u8("目录分类名称 \"my news\" 已经存在，添加分类失败！"), u8("输入错误"), Ok, Error}}));

    // Cancelled, or only spaces: nothing happens.
    h.dialogs.messages.clear();
    // A nullopt answer stands for a cancelled prompt. The two clicks consume the two queued
    // answers in order, and neither shows a message.
    h.dialogs.textAnswers.enqueue(std::nullopt);
    h.dialogs.textAnswers.enqueue(u8("   "));
    h.pane().addButton()->click();
    h.pane().addButton()->click();
    EXPECT_TRUE(h.shown().isEmpty());
    // storedCategoryRows reads the database file itself, so this checks what was written and not
    // only what the tree shows.
    EXPECT_EQ(qg::testing::storedCategoryRows(h.fixture.databasePath()), QStringList{"MyNews"});
}

TEST_F(PaneTest, OneClickOnALinkVisitsItAndACategoryNot) {
    addSampleFavorites();
    // Selecting a category opens nothing; only a link's address goes to the host.
    h.select(h.node({u8("新闻")}));
    EXPECT_TRUE(h.host.opened.isEmpty());
    QTreeWidgetItem* sina = h.node({u8("新闻"), "Sina"});
    // A child of a collapsed category has no visible rectangle. The parent is expanded, the events
    // are processed and the row is scrolled into view so the click lands on Sina.
    h.pane().categoryTree()->expandItem(sina->parent());
    h.processEvents();
    h.pane().categoryTree()->scrollToItem(sina);
    QTest::mouseClick(h.pane().categoryTree()->viewport(), Qt::LeftButton, {},
                      h.pane().categoryTree()->visualItemRect(sina).center());
    EXPECT_EQ(h.host.opened, QStringList{"http://sina.example/"});
}

TEST_F(PaneTest, CtrlDOpensTheBookmarkDialogForTheCurrentPage) {
    addSampleFavorites();
    h.host.pageTitle = u8("维基百科");
    h.host.pageUrl = "http://zh.wikipedia.example/";
    // Nothing selected: the first category takes it.
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);  // "是否保存？"
    // The steps run while the dialog is open. withBookmarkDialog returns false when no bookmark
    // dialog appeared at all.
    const auto steps = [&](BookmarkDialog& dialog) {
        EXPECT_EQ(dialog.titleEdit()->text(), u8("维基百科"));
        EXPECT_EQ(dialog.addressEdit()->text(), "http://zh.wikipedia.example/");
        dialog.okButton()->click();
    };
    ASSERT_TRUE(h.withBookmarkDialog([&] { h.pane().bookmarkCurrentPage(); }, steps));
    // A new link starts with a visit count of 0.
    EXPECT_EQ(h.links().last(), (StoredLink{"Empty", u8("维基百科"), "http://zh.wikipedia.example/", 0}));
}

TEST_F(PaneTest, DoubleClickingALinkVisitsItAndACategoryNot) {
    addSampleFavorites();
    h.doubleClick(h.node({u8("新闻")}));
    EXPECT_TRUE(h.host.opened.isEmpty());
    EXPECT_TRUE(h.node({u8("新闻")})->isExpanded());  // the tree's own answer to a double-click
    h.doubleClick(h.node({u8("新闻"), "Sina"}));
    EXPECT_EQ(h.host.opened, QStringList{"http://sina.example/"});
    // Only the double-clicked link's count rises, from 0 to 1. links() is in stored order, so
    // index 1 is BBC, still at 0.
    EXPECT_EQ(h.links()[0], (StoredLink{u8("新闻"), "Sina", "http://sina.example/", 1}));
    EXPECT_EQ(h.links()[1].visits, 0);
}

TEST_F(PaneTest, TheContextMenuDependsOnTheNodeUnderThePointer) {
    addSampleFavorites();
    // The root gets no menu. A category's menu lacks the visit item, and a link's menu has it.
    h.rightClick(h.node());
    EXPECT_FALSE(h.menuShown());
    h.rightClick(h.node({u8("新闻")}));
    ASSERT_TRUE(h.menuShown());
    EXPECT_EQ(h.pane().contextMenu()->objectName(), u8("右键菜单"));
    EXPECT_FALSE(h.menuItemShown(u8("访问网页")));
    EXPECT_TRUE(h.menuItemShown(u8("添加")));
    EXPECT_TRUE(h.menuItemShown(u8("修改")));
    EXPECT_TRUE(h.menuItemShown(u8("删除")));
    h.pane().contextMenu()->hide();

    // The category is expanded so that the BBC row is under the pointer for the right-click.
    h.node({u8("新闻")})->setExpanded(true);
    h.rightClick(h.node({u8("新闻"), "BBC"}));
    ASSERT_TRUE(h.menuShown());
    EXPECT_TRUE(h.menuItemShown(u8("访问网页")));
    // A right-clicked link reports depth 3 and names its own category as current.
    EXPECT_EQ(h.pane().selectedDepth(), 3);
    EXPECT_EQ(h.pane().currentCategory(), u8("新闻"));
    h.chooseMenuItem(u8("访问网页"));
    EXPECT_EQ(h.host.opened, QStringList{"http://bbc.example/"});
}

TEST_F(PaneTest, DeletingALinkAsksAndOnlyOkDeletes) {
    addSampleFavorites();
    h.node({u8("新闻")})->setExpanded(true);
    // The question quotes the link name and offers Ok and Cancel with the question icon. The same
    // text is expected on both attempts.
    const Shown question{u8("你确认删除网站链接：\"BBC\"？\r\n注意：执行此操作后不可恢复。"), u8("删除链接"),
                         OkCancel, MessageIcon::Question};

    // Cancel first: only the question appears and both links stay stored.
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Cancel);
    h.rightClick(h.node({u8("新闻"), "BBC"}));
    h.chooseMenuItem(u8("删除"));
    EXPECT_EQ(h.shown(), QList<Shown>{question});
    EXPECT_EQ(h.links().size(), 2);

    h.dialogs.messages.clear();
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);
    // The category is expanded again before the second right-click, so the BBC row is visible
    // whatever state the first attempt left the tree in.
    h.node({u8("新闻")})->setExpanded(true);
    h.rightClick(h.node({u8("新闻"), "BBC"}));
    h.chooseMenuItem(u8("删除"));
    EXPECT_EQ(h.shown(), (QList<Shown>{question, {u8("删除网站链接成功！"), u8("删除链接"), Ok, Info}}));
    EXPECT_EQ(h.links(), (QList<StoredLink>{{u8("新闻"), "Sina", "http://sina.example/", 0}}));
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:0 新闻:1{Sina:2}}"));
    // No transaction stays open after the delete.
    EXPECT_FALSE(h.store().inTransaction());
}

TEST_F(PaneTest, DeletingACategoryDeletesItsLinks) {
    addSampleFavorites();
    // One Ok answers the confirmation. The success message needs no answer.
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);
    h.rightClick(h.node({u8("新闻")}));
    h.chooseMenuItem(u8("删除"));
    EXPECT_EQ(
        h.shown(),
        (QList<Shown>{
            {u8("你确认删除\"新闻\"？\r\n注意：执行此操作后不可恢复。\"新闻\"下的网站链接也随着一起删除。"),
             u8("删除分类"), OkCancel, MessageIcon::Question},
            {u8("删除目录分类名称成功！"), u8("删除分类"), Ok, Info}}));
    EXPECT_TRUE(h.links().isEmpty());
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:0}"));

    // The deleted category was the selection: "添加..." now asks for a category instead of storing a link
    // that no category would ever show.
    h.dialogs.messages.clear();
    // The cancelled category prompt ends the flow. The false result shows that no bookmark dialog
    // opened.
    h.dialogs.textAnswers.enqueue(std::nullopt);
    EXPECT_FALSE(h.withBookmarkDialog([&] { h.pane().addButton()->click(); }, [](BookmarkDialog&) {}));
    EXPECT_EQ(h.dialogs.textPrompts, QStringList{u8("请输入新目录分类名称。")});
}

// Wiki is added to Empty, so every rename test starts with two categories that both hold links.
class PaneRenameTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        addSampleFavorites();
        ASSERT_TRUE(h.store().addLink("Empty", "Wiki", "http://wiki.example/"));
        h.pane().rebuildTree();
    }

    // "修改" on the category, type the label, press Enter.
    void renameInPlace(const QString& category, const QString& label) {
        // A failed ASSERT in this helper ends only the helper; the calling test goes on, and its
        // later checks fail instead.
        h.rightClick(h.node({category}));
        h.chooseMenuItem(u8("修改"));
        // The menu item opens an in-place QLineEdit inside the tree. Return commits it, and the
        // events are processed so the rename finishes before the checks.
        auto* editor = h.pane().categoryTree()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no label editor";
        editor->setText(label);
        QTest::keyClick(editor, Qt::Key_Return);
        h.processEvents();
    }
};

TEST_F(PaneRenameTest, ARenameMovesTheLinksAndSaysSo) {
    // The links follow the category: Wiki now sits under 百科. The message names the old and the new
    // label.
    renameInPlace("Empty", u8("百科"));
    EXPECT_EQ(h.shown(), (QList<Shown>{{u8("Empty成功修改为百科！"), u8("修改分类"), Ok, Info}}));
    EXPECT_EQ(h.treeShape(), u8("全部{新闻:1{BBC:2 Sina:2} 百科:1{Wiki:2}}"));
    EXPECT_EQ(h.pane().selectedDepth(), 1);
}

TEST_F(PaneRenameTest, RenamingOntoAnExistingCategoryAsksToMerge) {
    // The merge question uses the error title and icon but still offers Ok and Cancel. Cancel
    // leaves both categories as they were.
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Cancel);
    renameInPlace("Empty", u8("新闻"));
    const Shown question{u8("目录分类：新闻已经存在，是否合并？"), u8("输入错误"), OkCancel, Error};
    EXPECT_EQ(h.shown(), QList<Shown>{question});
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:1{Wiki:2} 新闻:1{BBC:2 Sina:2}}"));

    h.dialogs.messages.clear();
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);
    // Ok merges the two: Wiki joins 新闻 and Empty disappears.
    renameInPlace("Empty", u8("新闻"));
    EXPECT_EQ(h.shown(), (QList<Shown>{question, {u8("Empty成功修改为新闻！"), u8("修改分类"), Ok, Info}}));
    EXPECT_EQ(h.treeShape(), u8("全部{新闻:1{BBC:2 Sina:2 Wiki:2}}"));
}

TEST_F(PaneRenameTest, ABlankOrInvalidLabelKeepsTheOldName) {
    // Neither label gets a message, and both leave the tree exactly as before.
    renameInPlace("Empty", "   ");
    renameInPlace("Empty", QString(51, u'x'));  // too long for the column: no message
    EXPECT_TRUE(h.shown().isEmpty());
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:1{Wiki:2} 新闻:1{BBC:2 Sina:2}}"));
}

TEST_F(PaneRenameTest, OnlyCategoriesCanBeEditedInPlace) {
    // One completed rename first shows that editing in place works, and its message is cleared
    // before the refusals are checked.
    renameInPlace("Empty", "Empty2");
    h.dialogs.messages.clear();
    QTreeWidget* tree = h.pane().categoryTree();
    h.node({u8("新闻")})->setExpanded(true);
    // QAbstractItemView warns "edit: editing failed" when editItem is refused. Capturing the
    // warning keeps it out of the output, and the count of 2 proves each of the two calls was
    // refused.
    const qg::testing::ExpectedQtWarnings refusedEdits(QStringLiteral("^edit: editing failed$"));
    // The root and a link carry no ItemIsEditable flag, so neither gets an editor. The category
    // keeps the flag.
    for (QTreeWidgetItem* item : {h.node(), h.node({u8("新闻"), "BBC"})}) {
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
        tree->editItem(item, 0);
        EXPECT_EQ(tree->findChild<QLineEdit*>(), nullptr);
    }
    EXPECT_EQ(refusedEdits.seen(), 2);
    EXPECT_TRUE(h.node({u8("新闻")})->flags() & Qt::ItemIsEditable);
}

TEST_F(PaneTest, TheBookmarkDialogAddsTheCurrentPageToTheCategory) {
    addSampleFavorites();
    h.host.pageTitle = u8("维基百科");
    h.host.pageUrl = "http://zh.wikipedia.example/";
    // With a category selected, the add button opens the bookmark dialog filled from the host's
    // current page.
    h.select(h.node({"Empty"}));
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);  // "是否保存？"
    const auto steps = [&](BookmarkDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u8("添加到收藏夹"));
        EXPECT_EQ(dialog.titleEdit()->text(), u8("维基百科"));
        EXPECT_EQ(dialog.addressEdit()->text(), "http://zh.wikipedia.example/");
        dialog.okButton()->click();
        EXPECT_FALSE(dialog.isVisible());
    };
    ASSERT_TRUE(h.withBookmarkDialog([&] { h.pane().addButton()->click(); }, steps));
    // The save question comes first, then the success message. Both show the information icon.
    EXPECT_EQ(h.shown(), (QList<Shown>{{u8("是否保存？"), u8("提示"), OkCancel, Info},
                                       {u8("恭喜你，网站添加成功。"), u8("提示"), Ok, Info}}));
    EXPECT_EQ(h.links().last(), (StoredLink{"Empty", u8("维基百科"), "http://zh.wikipedia.example/", 0}));
    // Empty now holds a link, so its image changes from 0 to 1.
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:1{维基百科:2} 新闻:1{BBC:2 Sina:2}}"));
    EXPECT_FALSE(h.store().inTransaction());
}

// Add flows that refuse: the message, whether the dialog stays open, and nothing stored.
struct RefusedAdd {
    // The title and address are typed into the dialog. answers are queued for the message boxes in
    // order. messages lists the expected texts in order. staysOpen says whether the dialog is
    // still visible after OK.
    const char* title;
    const char* address;
    QList<MessageAnswer> answers;
    QStringList messages;
    bool staysOpen;
};

class PaneRefusedAddTest : public PaneTest, public ::testing::WithParamInterface<RefusedAdd> {};

TEST_P(PaneRefusedAddTest, StoresNothing) {
    addSampleFavorites();
    const RefusedAdd& c = GetParam();
    // The answers are queued before the flow starts, so each message box takes the next one in
    // turn.
    for (MessageAnswer answer : c.answers) {
        h.dialogs.messageAnswers.enqueue(answer);
    }
    // Snapshot of the stored rows, compared at the end to show that nothing was added.
    const QList<StoredLink> before = h.links();
    h.rightClick(h.node({"Empty"}));
    bool stayedOpen = false;
    const auto steps = [&](BookmarkDialog& dialog) {
        dialog.titleEdit()->setText(u8(c.title));
        dialog.addressEdit()->setText(u8(c.address));
        dialog.okButton()->click();
        // Visibility is read right after OK, while the dialog flow is still running inside
        // withBookmarkDialog.
        stayedOpen = dialog.isVisible();
    };
    ASSERT_TRUE(h.withBookmarkDialog([&] { h.chooseMenuItem(u8("添加")); }, steps));
    EXPECT_EQ(h.dialogs.messageTexts(), c.messages);
    EXPECT_EQ(stayedOpen, c.staysOpen);
    EXPECT_EQ(h.links(), before);
    EXPECT_FALSE(h.store().inTransaction());
}

// Text of the save question, expected before every refusal that comes after saving is confirmed.
const QString kSave = QString::fromUtf8("是否保存？");
// 201 characters: longer than the name the store accepts, so it is refused as invalid.
const std::string kLongName(201, 'n');

// Cases: a name that exists elsewhere in other letter case is refused before any save question. An
// address that exists in other letter case, and an overlong name, are refused after Ok. In all
// three the dialog stays open. Cancel on the save question closes the dialog with no further
// message. A blank title, a blank address, or a title or address equal to the texts 输入网站名称 and
// 输入网站地址, close the dialog silently.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PaneRefusedAddTest,
    ::testing::Values(
        // A name of another category's link, in other letter case.
        RefusedAdd{
            "sina", "http://new.example/", {}, {u8("添加失败，输入的网站名称已经存在。请重新输入。")}, true},
        RefusedAdd{"New",
                   "HTTP://BBC.EXAMPLE/",
                   {MessageAnswer::Ok},
                   {kSave, u8("添加失败，输入的网站地址已经存在。请重新输入。")},
                   true},
        RefusedAdd{kLongName.c_str(),
                   "http://new.example/",
                   {MessageAnswer::Ok},
                   {kSave, u8("添加失败，输入的名称与地址不合法。请重新输入。")},
                   true},
        RefusedAdd{"New", "http://new.example/", {MessageAnswer::Cancel}, {kSave}, false},
        RefusedAdd{"   ", "http://new.example/", {}, {}, false},
        RefusedAdd{"输入网站名称", "http://x/", {}, {}, false}, RefusedAdd{"New", " ", {}, {}, false},
        RefusedAdd{"New", "输入网站地址", {}, {}, false}));

TEST_F(PaneTest, TheBookmarkDialogChangesALink) {
    addSampleFavorites();
    h.node({u8("新闻")})->setExpanded(true);
    h.rightClick(h.node({u8("新闻"), "Sina"}));
    // The single Ok answers the save question that the change asks.
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);
    const auto steps = [&](BookmarkDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u8("书签"));
        EXPECT_EQ(dialog.titleEdit()->text(), "Sina");
        EXPECT_EQ(dialog.addressEdit()->text(), "http://sina.example/");
        dialog.titleEdit()->setText(u8("新浪"));
        dialog.addressEdit()->setText("http://sina.example/news");
        dialog.okButton()->click();
        EXPECT_FALSE(dialog.isVisible());
    };
    ASSERT_TRUE(h.withBookmarkDialog([&] { h.chooseMenuItem(u8("修改")); }, steps));
    // A successful change asks only the save question and shows no success message.
    EXPECT_EQ(h.shown(), (QList<Shown>{{u8("是否保存修改？"), u8("提示"), OkCancel, Info}}));
    // Name and address change in the same row, in its category, and its visit count stays 0.
    EXPECT_EQ(h.links()[0], (StoredLink{u8("新闻"), u8("新浪"), "http://sina.example/news", 0}));
    EXPECT_EQ(h.treeShape(), u8("全部{Empty:0 新闻:1{BBC:2 新浪:2}}"));
}

// asksToSave says whether the save question precedes the refusal. message is the refusal expected
// after it.
struct RefusedChange {
    const char* title;
    const char* address;
    bool asksToSave;
    Shown message;
    const char* focused;  // object name of the box that gets the focus, or empty
};

class PaneRefusedChangeTest : public PaneTest, public ::testing::WithParamInterface<RefusedChange> {};

TEST_P(PaneRefusedChangeTest, KeepsTheDialogOpenAndTheRowsAsTheyWere) {
    addSampleFavorites();
    const RefusedChange& c = GetParam();
    // One Ok is queued for the save question. Cases refused before the question leave it unread.
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Ok);
    const QList<StoredLink> before = h.links();
    h.node({u8("新闻")})->setExpanded(true);
    h.rightClick(h.node({u8("新闻"), "Sina"}));
    QString focused;
    bool stayedOpen = false;
    const auto steps = [&](BookmarkDialog& dialog) {
        dialog.titleEdit()->setText(u8(c.title));
        dialog.addressEdit()->setText(u8(c.address));
        // Focus is put on OK first, so a different focus afterwards shows that the dialog moved it
        // to the faulty box.
        dialog.okButton()->setFocus();
        dialog.okButton()->click();
        stayedOpen = dialog.isVisible();
        // focusWidget can be null, and then the focus is recorded as an empty name.
        focused = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
    };
    ASSERT_TRUE(h.withBookmarkDialog([&] { h.chooseMenuItem(u8("修改")); }, steps));
    QList<Shown> expected;
    if (c.asksToSave) {
        expected.append({u8("是否保存修改？"), u8("提示"), OkCancel, Info});
    }
    expected.append(c.message);
    EXPECT_EQ(h.shown(), expected);
    EXPECT_TRUE(stayedOpen);
    if (*c.focused != '\0') {
        EXPECT_EQ(focused, u8(c.focused));
    }
    EXPECT_EQ(h.links(), before);
}

const QString kUpdateFailed = QString::fromUtf8("更新失败");

INSTANTIATE_TEST_SUITE_P(
    Inputs, PaneRefusedChangeTest,
    ::testing::Values(
        RefusedChange{" ", "http://x/", false, {u8("网站名称不能为空，请重新输入。"), kUpdateFailed}, "标题"},
        RefusedChange{"Sina", "  ", false, {u8("网站地址不能为空，请重新输入。"), kUpdateFailed}, "网址"},
        RefusedChange{
            "bbc", "http://x/", true, {u8("网站名称：bbc已经存在，请重新输入。"), kUpdateFailed}, "标题"},
        RefusedChange{"Sina2",
                      "http://BBC.example/",
                      true,
                      {u8("网站地址：http://BBC.example/已经存在，请重新输入。"), kUpdateFailed},
                      "网址"},
        RefusedChange{kLongName.c_str(),
                      "http://x/",
                      true,
                      {u8("输入的名称与地址不合法，更新失败！"), kUpdateFailed, Ok, Error},
                      ""}));

// The tree holds four shortcuts, one with an upper-case .URL ending, and Dup shares Google's
// address. It also has a text file containing a URL= line and a link back to its parent folder.
// Those two never count: exactly four sites are found.
class PaneImportTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        tree.shortcut("Favorites/Google.url", "http://google.example/");
        tree.shortcut("Favorites/Links/One.URL", "http://one.example/");
        tree.shortcut("Favorites/Links/Dup.url", "http://google.example/");
        tree.shortcut("Favorites/Tools/Two.url", "http://two.example/");
        tree.file("Favorites/Tools/readme.txt", "URL=http://no/");
        tree.symlink("Favorites/Tools/loop", "..");
        // The folder setting is padded with spaces, yet the import still finds the folder.
        h.fixture.home.setSetting("quillgate.conf", "favorites/folder", " " + tree.path("Favorites") + " ");
    }

    void pressImportLabel() {
        EXPECT_EQ(h.pane().importLabel()->text(), u8("导入收藏夹"));
        // The label reacts to a press and release pair; the events are processed so the whole
        // import flow runs before the checks.
        QTest::mousePress(h.pane().importLabel(), Qt::LeftButton);
        QTest::mouseRelease(h.pane().importLabel(), Qt::LeftButton);
        h.processEvents();
    }

    // First question of every import: Ok uses the configured folder, Cancel opens the folder
    // chooser.
    const Shown choose{u8("点击确定将使用本机默认的收藏夹地址导入。\r\n点击取消选择目录导入。"),
                       u8("目录选择"), OkCancel, Info};
    const Shown found4{u8("共找到4个可供导入的网站。\r\n点击确定导入到数据库中，点击取消返回。"), u8("提示"),
                       OkCancel, Info};
    qg::testing::ShortcutTree tree;
};

TEST_F(PaneImportTest, ImportsTheDefaultFolderOnceAndTheSecondRunFails) {
    // The two Ok answers go to the folder question and then to the count question.
    h.dialogs.messageAnswers.append({MessageAnswer::Ok, MessageAnswer::Ok});
    pressImportLabel();
    // Four are found but three imported, since Dup repeats Google's address. Each link's category
    // is named after the folder that holds it.
    EXPECT_EQ(h.shown(), (QList<Shown>{choose, found4, {u8("共导入：3个地址。"), u8("成功"), Ok, Info}}));
    EXPECT_EQ(h.treeShape(), u8("全部{Favorites:1{Google:2} Links:1{One:2} Tools:1{Two:2}}"));

    h.dialogs.messages.clear();
    h.dialogs.messageAnswers.append({MessageAnswer::Ok, MessageAnswer::Ok});
    pressImportLabel();
    // The second run finds the same four, stores none of them, reports failure, and leaves the
    // three links and no open transaction.
    EXPECT_EQ(h.shown(), (QList<Shown>{choose, found4, {u8("导入失败。"), u8("失败"), Ok, Info}}));
    EXPECT_EQ(h.links().size(), 3);
    EXPECT_FALSE(h.store().inTransaction());
}

TEST_F(PaneImportTest, CancelLetsTheUserChooseTheFolder) {
    // Cancel leads to the folder chooser, which answers with the Links folder. The Ok then
    // confirms the count.
    h.dialogs.messageAnswers.append({MessageAnswer::Cancel, MessageAnswer::Ok});
    h.dialogs.fileAnswers.enqueue(tree.path("Favorites/Links"));
    pressImportLabel();
    EXPECT_EQ(h.dialogs.folderTitles, QStringList{u8("请选择你存入地址的目录：")});
    EXPECT_EQ(h.shown()[1].text, u8("共找到2个可供导入的网站。\r\n点击确定导入到数据库中，点击取消返回。"));
    // Both links under Links are imported. Dup is kept here because Google's address is not
    // stored.
    EXPECT_EQ(h.shown()[2].text, u8("共导入：2个地址。"));
    EXPECT_EQ(h.treeShape(), u8("全部{Links:1{Dup:2 One:2}}"));
}

TEST_F(PaneImportTest, ACancelledFolderChooserFindsNothing) {
    h.dialogs.messageAnswers.enqueue(MessageAnswer::Cancel);
    // An empty chooser answer ends with the "nothing found" message and never asks the count
    // question.
    h.dialogs.fileAnswers.enqueue(QString());  // the folder chooser is cancelled
    pressImportLabel();
    EXPECT_EQ(h.shown(), (QList<Shown>{choose, {u8("没有找到可供导入的网站。"), u8("提示"), Ok, Info}}));
}

TEST_F(PaneImportTest, CancellingTheCountQuestionAddsNothingAndRebuildsTheTree) {
    // The category is written through the store directly. Its appearance in the tree afterwards
    // shows that the cancelled import still rebuilds the tree.
    ASSERT_TRUE(h.store().addCategory("Outside"));  // added behind the pane's back
    h.dialogs.messageAnswers.append({MessageAnswer::Ok, MessageAnswer::Cancel});
    pressImportLabel();
    EXPECT_EQ(h.shown(), (QList<Shown>{choose, found4}));
    EXPECT_TRUE(h.links().isEmpty());
    EXPECT_EQ(h.treeShape(), u8("全部{Outside:0}"));
}

TEST_F(PaneTest, TheCloseButtonAsksTheWindowToHideThePane) {
    EXPECT_EQ(h.pane().closeButton()->text(), u8("×"));
    h.pane().closeButton()->click();
    // The pane stores nothing on close; it only asks the host, which counts the requests.
    EXPECT_EQ(h.host.closeRequests, 1);
}

TEST(FavoritesSessionTest, OpensThePaneInTheFrameAndClosesAndCompactsAtTheEnd) {
    // TempHome and ensureProgramFolders give the session its own folders, so it opens its database
    // there.
    qg::testing::TempHome home;
    qg::platform::ensureProgramFolders();
    qg::testing::ScriptedDialogs dialogs;
    qg::testing::TestHost host;
    FavoritesSession session(dialogs);
    QWidget window;
    auto* frame = new QFrame(&window);
    frame->setGeometry(0, 24, 256, 650);
    window.resize(400, 700);
    window.show();

    // open returns the pane, parented to the given frame and already holding the root node.
    FavoritesPane* pane = session.open(host, frame);
    ASSERT_TRUE(session.store().isOpen());
    EXPECT_EQ(pane->parentWidget(), frame);
    EXPECT_EQ(pane->categoryTree()->topLevelItem(0)->text(0), u8("全部"));
    frame->resize(256, 500);  // start-up sets the frame's height after filling the pane
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->geometry(), frame->rect());
    // The tree spans the pane below a 48-pixel strip: 500 - 48 = 452 high and 255 wide.
    EXPECT_EQ(pane->categoryTree()->geometry(), QRect(0, 48, 255, 452));

    ASSERT_TRUE(session.store().addLink("A", "a", "http://a/"));
    // The database is closed before compacting. Done shows the compaction ran, and the link added
    // beforehand survives in the file.
    session.closeDatabase();
    EXPECT_FALSE(session.store().isOpen());
    EXPECT_EQ(session.compactDatabase(), CompactOutcome::Done);
    EXPECT_EQ(qg::testing::storedLinks(session.store().databasePath()).size(), 1);
}

TEST(BookmarkDialogTest, HasTheDesignedLayout) {
    qg::testing::StoreFixture fixture;
    qg::testing::ScriptedDialogs dialogs;
    // A Change-mode dialog built directly, without a pane, to check its fixed geometry and button
    // texts.
    BookmarkDialog dialog({BookmarkDialog::Mode::Change, "c", "Name", "http://a/", {}}, fixture.store,
                          dialogs);
    EXPECT_EQ(dialog.windowTitle(), u8("书签"));
    EXPECT_EQ(dialog.size(), QSize(374, 166));  // 380 x 195 with the window frame
    EXPECT_EQ(dialog.titleEdit()->geometry(), QRect(82, 16, 232, 22));
    EXPECT_EQ(dialog.addressEdit()->geometry(), QRect(82, 48, 232, 22));
    EXPECT_EQ(dialog.okButton()->geometry(), QRect(176, 128, 64, 24));
    EXPECT_EQ(dialog.okButton()->text(), u8("确定"));
    EXPECT_EQ(dialog.cancelButton()->geometry(), QRect(264, 128, 64, 24));
    EXPECT_EQ(dialog.cancelButton()->text(), u8("取消"));
}

}  // namespace
