#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qg::platform {
class Dialogs;
}

namespace qg::favorites {

class FavoritesHost;
class FavoritesStore;
class CategoryLabelDelegate;

// The favorites pane of the main window: the tree "全部" -> categories -> links, the list of link names,
// the add button, the import label and the context menu "右键菜单". Every change goes to the store and
// ends with rebuildTree, so the tree always shows what the store holds.
class FavoritesPane : public QFrame {
    Q_OBJECT
public:
    // Item data of the tree's nodes.
    static constexpr int AddressRole = Qt::UserRole;    // a link node's address
    static constexpr int ImageRole = Qt::UserRole + 1;  // 0 empty category, 1 category with links, 2 link

    FavoritesPane(FavoritesStore& store, platform::Dialogs& dialogs, FavoritesHost& host,
                  QWidget* parent = nullptr);
    ~FavoritesPane() override;

    // Refills the tree and the link name list from the store.
    void rebuildTree();

    QTreeWidget* categoryTree() const { return tree_; }
    QComboBox* linkNameList() const { return linkNameList_; }
    QMenu* contextMenu() const { return contextMenu_; }
    // The root's menu: bookmark files of other browsers in and out.
    QMenu* rootMenu() const { return rootMenu_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QLabel* importLabel() const { return importLabel_; }
    QStringList linkNames() const { return linkNames_; }

    // 1 root, 2 category, 3 link; 0 before the first selection.
    int selectedDepth() const { return selectedDepth_; }
    QString currentCategory() const { return currentCategory_; }

    QSize sizeHint() const override;

public slots:
    void add();    // "添加..." and the menu's "添加"
    void visit();  // "访问网页" and a click on a link
    // Ctrl+D: the bookmark dialog for the current page, into the selected category (the first one when
    // none is selected).
    void bookmarkCurrentPage();
    void modify();           // "修改"
    void remove();           // "删除"
    void startImport();      // a press on "导入收藏夹"
    void importBookmarks();  // the root menu's "导入书签..."
    void exportBookmarks();  // the root menu's "导出书签..."

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCurrentItemChanged(QTreeWidgetItem* current);
    void onContextMenuRequested(const QPoint& position);
    void onLabelEdited(const QString& oldName, const QString& label);
    void addCategory();
    void showBookmarkDialog(bool changeLink);
    void deleteLink(QTreeWidgetItem* link);
    void deleteCategory(QTreeWidgetItem* category);

    FavoritesStore& store_;
    platform::Dialogs& dialogs_;
    FavoritesHost& host_;

    QLabel* titleLabel_;
    QPushButton* closeButton_;
    QPushButton* addButton_;
    QComboBox* linkNameList_;
    QLabel* importLabel_;
    QTreeWidget* tree_;
    CategoryLabelDelegate* labelDelegate_;
    QMenu* contextMenu_;
    QAction* visitAction_;
    QMenu* rootMenu_;

    QStringList linkNames_;
    int selectedDepth_ = 0;
    QString currentCategory_;
    // The last link opened by a click, and when: the second click of a double-click opens nothing more.
    QTreeWidgetItem* lastClicked_ = nullptr;
    qint64 lastClickMs_ = 0;
};

}  // namespace qg::favorites
