#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "favorites/shortcut_scan.h"

namespace qg::favorites {

class FavoritesStore;

// The title of a shortcut file name: up to its last ".", at most 100 bytes in GBK (never half a
// character), trimmed of leading and trailing spaces.
QString shortcutTitle(const QString& fileName);

struct ImportOutcome {
    int added = 0;           // links added
    bool committed = false;  // the additions are stored (false: everything was rolled back)
};

// Adds the candidates to the store in one transaction: each becomes a link named by shortcutTitle of its
// file name, with the shortcut's "URL" as address, in the category named like its folder; skipping a shortcut
// whose title is blank or already a link name (existingNames, ignoring letter case), whose address is blank
// or already stored, whose category cannot be added, or whose link cannot be added. Commits when at least one
// link was added, otherwise rolls everything back, the categories added on the way included.
ImportOutcome importShortcuts(FavoritesStore& store, const QList<ShortcutCandidate>& candidates,
                              const QStringList& existingNames);

}  // namespace qg::favorites
