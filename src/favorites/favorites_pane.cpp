/*
 * Builds the favorites pane as fixed-position widgets over a three-level tree. The root "全部" has
 * depth 1, categories have depth 2, and links have depth 3, with each link's address kept in
 * AddressRole. Changes of the current item update selectedDepth_ and currentCategory_. The actions
 * add, modify, remove and visit read these fields to decide what to do and which category to use.
 * Every action that can change the store calls rebuildTree afterwards, which refills the tree and
 * the link-name combo from the store. FavoritesHost supplies the current page, opens tabs and
 * closes the pane; platform::Dialogs asks every question.
 */
#include "favorites/favorites_pane.h"

#include <QApplication>
#include <QDateTime>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "common/gbk_text.h"
#include "favorites/bookmark_dialog.h"
#include "favorites/bookmark_file_commands.h"
#include "favorites/category_label_delegate.h"
#include "favorites/favorites_host.h"
#include "favorites/favorites_icons.h"
#include "favorites/favorites_import.h"
#include "favorites/favorites_store.h"
#include "favorites/shortcut_scan.h"
#include "platform/dialogs.h"
#include "platform/settings.h"

namespace qg::favorites {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// The tree starts below the title row and the button row, which begins at y 25 and is 20 pixels
// high.
constexpr int kTreeTop = 48;
constexpr int kTreeWidth = 255;
// Besides naming the root node, this text is the value of currentCategory_ whenever the root
// counts as selected.
const QString kRootText = QStringLiteral("全部");
const QString kQuote = QStringLiteral("\"");

// Counts the item and its ancestors: the root gives 1, a category 2 and a link 3. A null item
// gives 0, so callers with no current item fall into their "nothing selected" branch.
int depthOf(const QTreeWidgetItem* item) {
    int depth = 0;
    for (; item != nullptr; item = item->parent()) {
        ++depth;
    }
    return depth;
}

// The given flags replace the item defaults completely, so a node is editable only when
// ItemIsEditable is passed, which happens only for categories.
QTreeWidgetItem* makeNode(const QString& text, Qt::ItemFlags flags) {
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setFlags(flags);
    return node;
}

// Stores the image number next to the icon, so the ImageRole data tells which picture a node
// shows.
void setImage(QTreeWidgetItem* node, TreeImage image, const QIcon& icon) {
    node->setIcon(0, icon);
    node->setData(0, FavoritesPane::ImageRole, int(image));
}

}  // namespace

FavoritesPane::FavoritesPane(FavoritesStore& store, platform::Dialogs& dialogs, FavoritesHost& host,
                             QWidget* parent)
    : QFrame(parent), store_(store), dialogs_(dialogs), host_(host) {
    setObjectName(QStringLiteral("FavoritesPane"));
    setFrameShape(QFrame::StyledPanel);

    titleLabel_ = new QLabel(QStringLiteral("收藏夹"), this);
    titleLabel_->setGeometry(8, 8, 96, 16);

    closeButton_ = new QPushButton(QStringLiteral("×"), this);
    closeButton_->setObjectName(QStringLiteral("关闭按钮"));
    closeButton_->setGeometry(233, 7, 16, 16);
    closeButton_->setFlat(true);

    addButton_ = new QPushButton(QStringLiteral("添加..."), this);
    addButton_->setObjectName(QStringLiteral("添加按钮"));
    addButton_->setGeometry(3, 25, 63, 20);
    addButton_->setFlat(true);

    linkNameList_ = new QComboBox(this);
    linkNameList_->setObjectName(QStringLiteral("LinkNameList"));
    linkNameList_->setGeometry(72, 25, 112, 20);
    // Measuring thousands of entries for a size hint would slow every rebuild; the place is fixed anyway.
    linkNameList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    linkNameList_->setMinimumContentsLength(4);

    importLabel_ = new QLabel(QStringLiteral("导入收藏夹"), this);
    importLabel_->setObjectName(QStringLiteral("导入收藏夹"));
    importLabel_->setGeometry(188, 24, 64, 24);
    importLabel_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the pane watches the label's mouse presses in eventFilter.
    importLabel_->installEventFilter(this);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("树型框1"));
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    // In-place editing stays off until modify switches it on for a category.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setGeometry(0, kTreeTop, kTreeWidth, 600);
    labelDelegate_ = new CategoryLabelDelegate(tree_);
    tree_->setItemDelegate(labelDelegate_);

    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("右键菜单"));
    // The action is kept so that onContextMenuRequested can hide it when a category is
    // right-clicked.
    visitAction_ = contextMenu_->addAction(QStringLiteral("访问网页"), this, &FavoritesPane::visit);
    contextMenu_->addAction(QStringLiteral("添加"), this, &FavoritesPane::add);
    contextMenu_->addAction(QStringLiteral("修改"), this, &FavoritesPane::modify);
    contextMenu_->addAction(QStringLiteral("删除"), this, &FavoritesPane::remove);
    rootMenu_ = new QMenu(this);
    rootMenu_->setObjectName(QStringLiteral("根菜单"));
    rootMenu_->addAction(QStringLiteral("导入书签..."), this, &FavoritesPane::importBookmarks);
    rootMenu_->addAction(QStringLiteral("导出书签..."), this, &FavoritesPane::exportBookmarks);

    connect(closeButton_, &QPushButton::clicked, this, [this] { host_.closeFavoritesPane(); });
    connect(addButton_, &QPushButton::clicked, this, &FavoritesPane::add);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentItemChanged(current); });
    // A link opens with one click, as in the browsers' bookmark panes; a double-click opens it once.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click counts as the second click of a double-click when it hits the same item within
        // the platform interval. For example, with a 400 ms interval, clicks at t and t + 250 ms
        // open the link only once.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const bool secondClick =
            item == lastClicked_ && now - lastClickMs_ < QApplication::doubleClickInterval();
        lastClicked_ = item;
        lastClickMs_ = now;
        // Requiring the clicked item to be the current one ensures that visit, which reads the
        // current item, opens the link that was clicked.
        if (depthOf(item) == 3 && !secondClick && tree_->currentItem() == item) {
            visit();
        }
    });
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, &FavoritesPane::onContextMenuRequested);
    // Queued: the editor closes first, then the questions of the rename are asked.
    connect(labelDelegate_, &CategoryLabelDelegate::labelEdited, this, &FavoritesPane::onLabelEdited,
            Qt::QueuedConnection);
}

FavoritesPane::~FavoritesPane() = default;

QSize FavoritesPane::sizeHint() const {
    // About 48 pixels of top rows plus the tree's initial 600-pixel height.
    return QSize(256, 650);
}

void FavoritesPane::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The tree fills the height below the top rows. max keeps the height from going negative when
    // the pane is shorter than 48 pixels.
    tree_->setGeometry(0, kTreeTop, kTreeWidth, std::max(0, height() - kTreeTop));
}

bool FavoritesPane::eventFilter(QObject* watched, QEvent* event) {
    // Only a left press on the import label is consumed; every other event goes to QFrame.
    if (watched == importLabel_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // After the press has been delivered: the import shows modal dialogs.
        QMetaObject::invokeMethod(this, &FavoritesPane::startImport, Qt::QueuedConnection);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void FavoritesPane::rebuildTree() {
    // tree_->clear deletes every item, so this pointer would dangle. A new node allocated at the
    // same address could then be taken for the second click of a double-click.
    lastClicked_ = nullptr;
    // Each icon is drawn once per rebuild and shared by all nodes of its kind.
    const QIcon emptyCategory = treeImage(EmptyCategoryImage);
    const QIcon categoryWithLinks = treeImage(CategoryWithLinksImage);
    const QIcon link = treeImage(LinkImage);
    const Qt::ItemFlags selectable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

    // Painting stays off while the tree is refilled. Links are attached per category with
    // addChildren, and the root is added to the tree only after it is complete.
    tree_->setUpdatesEnabled(false);
    // selectedDepth_ and currentCategory_ survive the clear, so add and bookmarkCurrentPage keep
    // targeting the previously chosen category after a rebuild.
    tree_->clear();
    linkNames_.clear();

    QTreeWidgetItem* root = makeNode(kRootText, selectable);
    // Categories come in the store's order, and each one is queried separately for its links.
    const QStringList categories = store_.listCategories();
    QList<QTreeWidgetItem*> categoryNodes;
    categoryNodes.reserve(categories.size());
    for (const QString& category : categories) {
        QTreeWidgetItem* categoryNode = makeNode(category, selectable | Qt::ItemIsEditable);
        setImage(categoryNode, EmptyCategoryImage, emptyCategory);
        const QList<FavoriteLink> links = store_.listLinks(category);
        QList<QTreeWidgetItem*> linkNodes;
        linkNodes.reserve(links.size());
        for (const FavoriteLink& favorite : links) {
            QTreeWidgetItem* linkNode = makeNode(favorite.name, selectable);
            setImage(linkNode, LinkImage, link);
            linkNode->setData(0, AddressRole, favorite.address);
            linkNodes.append(linkNode);
            // Collects the names of all categories in tree order, duplicates kept. The combo, the
            // bookmark dialog and both imports receive this list.
            linkNames_.append(favorite.name);
        }
        if (!linkNodes.isEmpty()) {
            setImage(categoryNode, CategoryWithLinksImage, categoryWithLinks);
            categoryNode->addChildren(linkNodes);
        }
        categoryNodes.append(categoryNode);
    }
    root->addChildren(categoryNodes);
    tree_->addTopLevelItem(root);
    // Only the root is expanded; categories start collapsed.
    root->setExpanded(true);
    tree_->setUpdatesEnabled(true);

    linkNameList_->clear();
    linkNameList_->addItems(linkNames_);

    // A category that is gone cannot take new links: they would be stored but never listed.
    if (selectedDepth_ >= 2 && !categories.contains(currentCategory_, Qt::CaseInsensitive)) {
        selectedDepth_ = 1;
        currentCategory_ = kRootText;
    }
}

void FavoritesPane::onCurrentItemChanged(QTreeWidgetItem* current) {
    if (current == nullptr) {
        return;  // the tree was cleared: the last selection's values stay
    }
    selectedDepth_ = depthOf(current);
    // A link reports its parent's text as the category, a category its own text, and the root
    // "全部".
    currentCategory_ = selectedDepth_ == 3 ? current->parent()->text(0) : current->text(0);
}

void FavoritesPane::onContextMenuRequested(const QPoint& position) {
    // A right-click on an item first makes it current, so the menu acts on that item. A
    // right-click on empty space keeps the previous current item.
    if (QTreeWidgetItem* underPointer = tree_->itemAt(position)) {
        tree_->setCurrentItem(underPointer);
    }
    // The root gets the import and export menu; categories and links share the other menu.
    if (tree_->currentItem() != nullptr && selectedDepth_ == 1) {
        rootMenu_->popup(tree_->viewport()->mapToGlobal(position));
        return;
    }
    if (tree_->currentItem() == nullptr || (selectedDepth_ != 2 && selectedDepth_ != 3)) {
        return;
    }
    // "访问网页" appears only for links.
    visitAction_->setVisible(selectedDepth_ == 3);
    contextMenu_->popup(tree_->viewport()->mapToGlobal(position));
}

void FavoritesPane::visit() {
    QTreeWidgetItem* link = tree_->currentItem();
    if (depthOf(link) != 3) {
        return;
    }
    // The visit is recorded under currentCategory_, which was set to the link's parent when the
    // link became current.
    store_.recordVisit(currentCategory_, link->text(0));
    host_.openInNewTab(link->data(0, AddressRole).toString());
}

void FavoritesPane::add() {
    // With a category or a link selected, the new link goes into currentCategory_. With the root
    // selected or nothing selected (depth 1 or 0), the same button adds a category instead.
    if (selectedDepth_ == 2 || selectedDepth_ == 3) {
        showBookmarkDialog(false);
    } else {
        addCategory();
    }
}

void FavoritesPane::bookmarkCurrentPage() {
    // When no category or link is selected, the store's first category is used. For example, if
    // listCategories returns "新闻" and then "工具", the page goes into "新闻". With no categories at
    // all, a message is shown and nothing more happens.
    if (selectedDepth_ != 2 && selectedDepth_ != 3) {
        const QStringList categories = store_.listCategories();
        if (categories.isEmpty()) {
            platform::showMessage(dialogs_, window(), QStringLiteral("请先添加一个目录分类。"),
                                  QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Information);
            return;
        }
        currentCategory_ = categories.first();
    }
    showBookmarkDialog(false);
}

void FavoritesPane::addCategory() {
    // A cancelled dialog yields an empty string through value_or and is treated like blank input.
    const QString input = dialogs_
                              .askText(window(), QStringLiteral("请输入新目录分类名称。"),
                                       QStringLiteral("添加分类"), QString())
                              .value_or(QString());
    // All spaces are removed, not only the outer ones: "my sites" is stored as "mysites", while
    // the messages still quote the input as typed.
    const QString name = text::removeAllSpaces(input);
    if (name.isEmpty()) {
        return;
    }
    // Checking first gives a duplicate name its own message instead of a plain failed add.
    if (store_.categoryExists(name)) {
        platform::showMessage(dialogs_, window(),
                              QStringLiteral("目录分类名称 ") + kQuote + input + kQuote +
                                  QStringLiteral(" 已经存在，添加分类失败！"),
                              QStringLiteral("输入错误"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    const bool added = store_.addCategory(name);
    platform::showMessage(dialogs_, window(),
                          QStringLiteral("添加目录分类：") + kQuote + input + kQuote +
                              (added ? QStringLiteral("成功。") : QStringLiteral("失败。")),
                          QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Information);
    // The tree is rebuilt whether or not the add succeeded.
    rebuildTree();
}

void FavoritesPane::showBookmarkDialog(bool changeLink) {
    BookmarkDialog::Setup setup;
    setup.mode = changeLink ? BookmarkDialog::Mode::Change : BookmarkDialog::Mode::Add;
    setup.category = currentCategory_;
    setup.linkNames = linkNames_;
    if (changeLink) {
        // changeLink is true only from modify at depth 3, so the current item is a link node
        // there.
        QTreeWidgetItem* link = tree_->currentItem();
        setup.title = link->text(0);
        setup.address = link->data(0, AddressRole).toString();
    } else {
        // A new link is prefilled with the page open in the host window.
        setup.title = host_.currentPageTitle();
        setup.address = host_.currentPageUrl();
    }
    BookmarkDialog dialog(setup, store_, dialogs_, window());
    // The dialog's result is not read, so the tree is rebuilt in every case to show whatever the
    // dialog stored.
    dialog.exec();
    rebuildTree();
}

void FavoritesPane::modify() {
    QTreeWidgetItem* current = tree_->currentItem();
    const int depth = depthOf(current);
    if (depth == 3) {
        showBookmarkDialog(true);
    } else if (depth == 2) {
        // Once switched on, in-place editing stays on; only category nodes are editable.
        tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        // Opens the delegate's editor on the category. When the edit ends, labelEdited arrives
        // queued at onLabelEdited.
        tree_->editItem(current, 0);
    }
}

void FavoritesPane::onLabelEdited(const QString& oldName, const QString& label) {
    // Only the space-free form decides whether the label is blank. The label itself, spaces
    // included, goes to the store, while the success message shows withoutSpaces.
    const QString withoutSpaces = text::removeAllSpaces(label);
    if (withoutSpaces.isEmpty()) {
        return;
    }
    // An existing name means the rename would merge two categories, so the user must confirm;
    // cancelling leaves the store unchanged.
    if (store_.countCategories(label) > 0 &&
        platform::showMessage(dialogs_, window(),
                              QStringLiteral("目录分类：") + label + QStringLiteral("已经存在，是否合并？"),
                              QStringLiteral("输入错误"), MessageButtons::OkCancel,
                              MessageIcon::Critical) != MessageAnswer::Ok) {
        return;
    }
    switch (store_.renameCategory(oldName, label)) {
        case RenameResult::Done:
            platform::showMessage(
                dialogs_, window(),
                oldName + QStringLiteral("成功修改为") + withoutSpaces + QStringLiteral("！"),
                QStringLiteral("修改分类"), MessageButtons::Ok, MessageIcon::Information);
            // The old name no longer exists, so the selection falls back to the root.
            selectedDepth_ = 1;
            currentCategory_ = kRootText;
            rebuildTree();
            return;
        // This case returns without any message.
        case RenameResult::FirstStatementFailed:
            return;
        case RenameResult::SecondStatementFailed:
            platform::showMessage(dialogs_, window(), QStringLiteral("修改分类名称失败！"),
                                  QStringLiteral("修改分类"), MessageButtons::Ok, MessageIcon::Critical);
            return;
    }
}

void FavoritesPane::remove() {
    QTreeWidgetItem* current = tree_->currentItem();
    switch (depthOf(current)) {
        case 3:
            deleteLink(current);
            return;
        case 2:
            deleteCategory(current);
            return;
        default:
            // With the root selected or nothing selected, nothing is deleted; the tree is only
            // refreshed.
            rebuildTree();
            return;
    }
}

void FavoritesPane::deleteLink(QTreeWidgetItem* link) {
    const QString name = link->text(0);
    const QString address = link->data(0, AddressRole).toString();
    const QString title = QStringLiteral("删除链接");
    if (platform::showMessage(dialogs_, window(),
                              QStringLiteral("你确认删除网站链接：") + kQuote + name + kQuote +
                                  QStringLiteral("？\r\n注意：执行此操作后不可恢复。"),
                              title, MessageButtons::OkCancel, MessageIcon::Question) != MessageAnswer::Ok) {
        return;
    }
    // The link is identified by category, name and address together. A failed open, delete or
    // commit all end in the rollback and the failure message.
    StoreTransaction transaction(store_);
    if (transaction.isOpen() && store_.deleteLink(currentCategory_, name, address) && transaction.commit()) {
        platform::showMessage(dialogs_, window(), QStringLiteral("删除网站链接成功！"), title,
                              MessageButtons::Ok, MessageIcon::Information);
    } else {
        transaction.rollback();
        platform::showMessage(dialogs_, window(), QStringLiteral("删除网站链接失败！"), title,
                              MessageButtons::Ok, MessageIcon::Critical);
    }
    rebuildTree();
}

void FavoritesPane::deleteCategory(QTreeWidgetItem* category) {
    const QString name = category->text(0);
    const QString title = QStringLiteral("删除分类");
    if (platform::showMessage(dialogs_, window(),
                              QStringLiteral("你确认删除") + kQuote + name + kQuote +
                                  QStringLiteral("？\r\n注意：执行此操作后不可恢复。") + kQuote + name +
                                  kQuote + QStringLiteral("下的网站链接也随着一起删除。"),
                              title, MessageButtons::OkCancel, MessageIcon::Question) != MessageAnswer::Ok) {
        return;
    }
    // Unlike a link deletion, this call runs without a transaction of the pane's own.
    if (store_.deleteCategory(name)) {
        platform::showMessage(dialogs_, window(), QStringLiteral("删除目录分类名称成功！"), title,
                              MessageButtons::Ok, MessageIcon::Information);
    } else {
        platform::showMessage(dialogs_, window(), QStringLiteral("删除分类名称失败！"), title,
                              MessageButtons::Ok, MessageIcon::Critical);
    }
    rebuildTree();
}

void FavoritesPane::importBookmarks() {
    // The current link names go along for name checks, and the tree is rebuilt afterwards to show
    // what was imported.
    importBookmarkFile(store_, dialogs_, window(), linkNames_);
    rebuildTree();
}

void FavoritesPane::exportBookmarks() {
    // Exporting leaves the store unchanged, so no rebuild follows.
    exportBookmarkFile(store_, dialogs_, window());
}

void FavoritesPane::startImport() {
    const QString note = QStringLiteral("提示");
    const QString defaultFolder = text::trimSpaces(platform::QuillgateSettings::load().favoritesFolder);
    QString folder;
    // OK imports from the folder in the settings. Cancel lets the user pick a folder, starting
    // from that same folder.
    if (platform::showMessage(
            dialogs_, window(),
            QStringLiteral("点击确定将使用本机默认的收藏夹地址导入。\r\n点击取消选择目录导入。"),
            QStringLiteral("目录选择"), MessageButtons::OkCancel,
            MessageIcon::Information) == MessageAnswer::Ok) {
        folder = defaultFolder;
    } else {
        folder = dialogs_.chooseFolder(window(), QStringLiteral("请选择你存入地址的目录："), defaultFolder);
    }

    const QList<ShortcutCandidate> candidates = scanForShortcuts(folder);
    if (candidates.isEmpty()) {
        platform::showMessage(dialogs_, window(), QStringLiteral("没有找到可供导入的网站。"), note,
                              MessageButtons::Ok, MessageIcon::Information);
    } else if (platform::showMessage(
                   dialogs_, window(),
                   QStringLiteral("共找到") + QString::number(candidates.size()) +
                       QStringLiteral("个可供导入的网站。\r\n点击确定导入到数据库中，点击取消返回。"),
                   note, MessageButtons::OkCancel, MessageIcon::Information) == MessageAnswer::Ok) {
        // The link names from the last rebuild serve as the existing names, compared ignoring
        // letter case.
        const ImportOutcome outcome = importShortcuts(store_, candidates, linkNames_);
        // committed is false both when every candidate was skipped and when the transaction
        // failed, so both cases show "导入失败".
        if (outcome.committed) {
            platform::showMessage(
                dialogs_, window(),
                QStringLiteral("共导入：") + QString::number(outcome.added) + QStringLiteral("个地址。"),
                QStringLiteral("成功"), MessageButtons::Ok, MessageIcon::Information);
        } else {
            platform::showMessage(dialogs_, window(), QStringLiteral("导入失败。"), QStringLiteral("失败"),
                                  MessageButtons::Ok, MessageIcon::Information);
        }
    }
    // The tree is rebuilt on every path, including after a declined import.
    rebuildTree();
}

}  // namespace qg::favorites
