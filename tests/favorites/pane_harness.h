#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <iosfwd>

#include "favorites/bookmark_dialog.h"
#include "favorites/favorites_host.h"
#include "favorites/favorites_pane.h"
#include "favorites_fixture.h"
#include "scripted_dialogs.h"

class QTreeWidgetItem;

namespace qg::testing {

// The browser window as the pane sees it: remembers what it was asked to open.
class TestHost final : public favorites::FavoritesHost {
public:
    void openInNewTab(const QString& url) override { opened.append(url); }
    QString currentPageTitle() const override { return pageTitle; }
    QString currentPageUrl() const override { return pageUrl; }
    void closeFavoritesPane() override { ++closeRequests; }

    QStringList opened;
    int closeRequests = 0;
    QString pageTitle;
    QString pageUrl;
};

// A message as the user saw it.
struct Shown {
    QString text;
    QString title;
    platform::MessageButtons buttons = platform::MessageButtons::Ok;
    platform::MessageIcon icon = platform::MessageIcon::None;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& shown, std::ostream* out);

// The pane in a plain window on the display, over a fresh store, with scripted dialogs.
class PaneHarness {
public:
    PaneHarness();
    ~PaneHarness();

    favorites::FavoritesPane& pane() { return *pane_; }
    favorites::FavoritesStore& store() { return fixture.store; }
    QList<StoredLink> links() const { return storedLinks(fixture.databasePath()); }
    QList<Shown> shown() const;

    // The node at the path of texts below the root ("全部" itself for an empty path); null when missing.
    QTreeWidgetItem* node(const QStringList& path = {}) const;
    // The tree as text: "全部{A:1{a1:2}B:0}", each node with its image.
    QString treeShape() const;

    void select(QTreeWidgetItem* item);
    void doubleClick(QTreeWidgetItem* item);
    void rightClick(QTreeWidgetItem* item);  // on the item, or on empty space below the nodes when null
    bool menuShown() const;
    bool menuItemShown(const QString& text) const;
    void chooseMenuItem(const QString& text);  // the item of the shown menu
    void processEvents();

    // Runs action; when it opens the bookmark dialog, runs steps on it and then closes it if still open.
    // True when the dialog opened. The steps run only within this call.
    bool withBookmarkDialog(const std::function<void()>& action,
                            const std::function<void(favorites::BookmarkDialog&)>& steps);

    StoreFixture fixture;
    ScriptedDialogs dialogs;
    TestHost host;
    QWidget window;

private:
    favorites::FavoritesPane* pane_;
};

}  // namespace qg::testing
