// Shows the favorites pane over a small sample store in a window, for a look or a screenshot.
// Usage: favorites_pane_demo [seconds] [menu|dialog]; "menu" also opens the context menu on a link,
// "dialog" the bookmark dialog for a category.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "favorites/favorites_host.h"
#include "favorites/favorites_pane.h"
#include "favorites/favorites_store.h"
#include "platform/app_paths.h"
#include "platform/qt_dialogs.h"
#include "temp_home.h"

namespace {

using namespace qg::favorites;

// Prints each address the pane asks to open and gives a fixed page title and address, which the
// bookmark dialog can offer.
class PrintingHost final : public FavoritesHost {
public:
    void openInNewTab(const QString& url) override { std::printf("open %s\n", qPrintable(url)); }
    QString currentPageTitle() const override { return QStringLiteral("百度一下，你就知道"); }
    QString currentPageUrl() const override { return QStringLiteral("http://www.baidu.com/"); }
};

void addSamples(FavoritesStore& store) {
    const QList<QPair<QString, QStringList>> samples = {
        {QStringLiteral("新闻"),
         {QStringLiteral("新浪新闻"), QStringLiteral("BBC News"), QStringLiteral("网易")}},
        {QStringLiteral("工具"), {QStringLiteral("站长工具"), QStringLiteral("Whois 查询")}},
        {QStringLiteral("论坛"), {QStringLiteral("Discuz! 官方"), QStringLiteral("phpwind")}},
        {QStringLiteral("待整理"), {}},
    };
    // One counter runs across all categories, so the seven sample links get site1 to site7.
    int number = 0;
    // The last category has no names, so the tree also shows an empty category.
    for (const auto& [category, names] : samples) {
        store.addCategory(category);
        for (const QString& name : names) {
            store.addLink(category, name, QStringLiteral("http://site%1.example/").arg(++number));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const bool withMenu = argc > 2 && std::strcmp(argv[2], "menu") == 0;
    const bool withDialog = argc > 2 && std::strcmp(argv[2], "dialog") == 0;
    qg::testing::TempHome home;
    qg::platform::ensureProgramFolders();

    FavoritesStore store;
    store.openStore();
    addSamples(store);

    qg::platform::QtDialogs dialogs;
    PrintingHost host;
    QWidget window;
    window.setWindowTitle(QStringLiteral("- Quillgate"));
    window.setGeometry(40, 40, 520, 640);
    FavoritesPane pane(store, dialogs, host, &window);
    pane.setGeometry(0, 0, 256, 620);
    pane.rebuildTree();
    QTreeWidget* tree = pane.categoryTree();
    QTreeWidgetItem* news = nullptr;
    // The categories are children of the tree's first top-level item.
    for (int index = 0; index < tree->topLevelItem(0)->childCount(); ++index) {
        QTreeWidgetItem* category = tree->topLevelItem(0)->child(index);
        // Expands every category that has links except the one with that name, so the picture
        // shows expanded, collapsed and empty categories.
        category->setExpanded(category->childCount() > 0 && category->text(0) != QStringLiteral("论坛"));
        if (category->text(0) == QStringLiteral("新闻")) {
            news = category;
        }
    }
    window.show();

    if (withMenu) {
        // Waits 500 ms for the window to be shown, then selects the first link of the news
        // category and sends the context-menu signal at the centre of its row, as a right click
        // would.
        QTimer::singleShot(500, &pane, [&] {
            QTreeWidgetItem* link = news->child(0);
            const QPoint position = tree->visualItemRect(link).center();
            tree->setCurrentItem(link);
            emit tree->customContextMenuRequested(position);
        });
    }
    if (withDialog) {
        // The timers are parented to the pane, so they are dropped along with it.
        QTimer::singleShot(500, &pane, [&] {
            tree->setCurrentItem(news);
            pane.add();
        });
    }
    // Quits after the given time, 30 s unless the first argument gives one, 1 s at the least.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
