#pragma once

#include <QString>
#include <QStringList>

#include "favorites/bookmark_html.h"

namespace qg::favorites {

class FavoritesStore;

// The category of a bookmark: its innermost folder (a deeper folder never merges into the one above, as a
// shortcut belongs to the folder that holds it); a link outside every folder goes to a category named like
// the file's heading, or fallback when the file has none. Cut to the 50 characters of the column, trimmed.
QString bookmarkCategory(const QString& folder, const QString& fileTitle, const QString& fallback);

// A bookmark's name: at most 100 bytes in GBK (never half a character), trimmed, as shortcut titles are.
QString bookmarkName(const QString& title);

struct BookmarkImportOutcome {
    int added = 0;           // links added
    bool committed = false;  // false: nothing was kept
    // Links left out, by reason.
    int duplicates = 0;       // a name or an address already there
    int notWebAddresses = 0;  // not http, https, ftp or file (a browser's place: queries, javascript:)
    int unusable = 0;         // a blank name or address, or a row the store refused
};

// An address worth a favourite: http, https, ftp or file.
bool isImportableAddress(const QString& address);

// "共导入：n个地址。", and what was left out and why, for the user.
QString bookmarkImportReport(const BookmarkImportOutcome& outcome);

// Adds the file's links to the store in one transaction, skipping what the bookmark dialog refuses: a blank
// name, a name already given to a link (existingNames or one added before in this import, ignoring letter
// case), a blank address or one already stored; an address that is no web or file address; and a link
// whose category or row cannot be added. Empty
// folders become empty categories. Commits when at least one link was added, otherwise rolls back.
BookmarkImportOutcome importBookmarks(FavoritesStore& store, const BookmarkFile& file,
                                      const QStringList& existingNames, const QString& fallbackCategory);

// Every category with its links, in the store's order, as a bookmark file; count receives the links.
QByteArray exportBookmarks(FavoritesStore& store, const QString& title, int* count = nullptr);

}  // namespace qg::favorites
