#pragma once

#include <QStringList>

class QWidget;

namespace qg::platform {
class Dialogs;
}

namespace qg::favorites {

class FavoritesStore;

// "导入书签...": asks for a bookmark file of another browser and imports its links after the user has seen
// how many there are, reporting as the shortcut import does. linkNames are the pane's link names. The
// caller rebuilds the tree afterwards.
void importBookmarkFile(FavoritesStore& store, platform::Dialogs& dialogs, QWidget* parent,
                        const QStringList& linkNames);

// "导出书签...": writes every category and link to a bookmark file that the user names.
void exportBookmarkFile(FavoritesStore& store, platform::Dialogs& dialogs, QWidget* parent);

}  // namespace qg::favorites
