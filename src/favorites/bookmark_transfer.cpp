#include "favorites/bookmark_transfer.h"

#include <QSet>

#include "common/gbk_text.h"
#include "favorites/favorites_store.h"

namespace qg::favorites {

namespace {

constexpr qsizetype kNameBytes = 100;
constexpr qsizetype kCategoryCharacters = 50;

// Names ignoring letter case for every letter, as the store compares them.
QString folded(const QString& name) {
    return name.toCaseFolded();
}

QString cutToCharacters(const QString& text, qsizetype count) {
    if (text.size() <= count) {
        return text;
    }
    // Never half of a surrogate pair.
    return text.left(text.at(count - 1).isHighSurrogate() ? count - 1 : count);
}

}  // namespace

QString bookmarkCategory(const QString& folder, const QString& fileTitle, const QString& fallback) {
    QString name = text::trimSpaces(folder);
    if (name.isEmpty()) {
        name = text::trimSpaces(fileTitle);
    }
    if (name.isEmpty()) {
        name = fallback;
    }
    return text::trimSpaces(cutToCharacters(name, kCategoryCharacters));
}

QString bookmarkName(const QString& title) {
    return text::trimSpaces(text::cutToGbkBytes(title, kNameBytes));
}

BookmarkImportOutcome importBookmarks(FavoritesStore& store, const BookmarkFile& file,
                                      const QStringList& existingNames, const QString& fallbackCategory) {
    BookmarkImportOutcome outcome;
    StoreTransaction transaction(store);
    if (!transaction.isOpen()) {
        return outcome;
    }
    QSet<QString> names;
    for (const QString& name : existingNames) {
        names.insert(folded(name));
    }
    const auto ensureCategory = [&store](const QString& category) {
        return !text::removeAllSpaces(category).isEmpty() &&
               (store.categoryExists(category) || store.addCategory(category));
    };
    for (const BookmarkLink& link : file.links) {
        const QString name = bookmarkName(link.title);
        if (text::removeAllSpaces(name).isEmpty() || names.contains(folded(name))) {
            continue;
        }
        if (text::removeAllSpaces(link.address).isEmpty() || store.countLinksWithAddress(link.address) != 0) {
            continue;
        }
        const QString category = bookmarkCategory(link.folder, file.title, fallbackCategory);
        if (!ensureCategory(category)) {
            continue;
        }
        if (store.addLink(category, name, link.address)) {
            names.insert(folded(name));
            ++outcome.added;
        }
    }
    for (const QString& folder : file.emptyFolders) {
        ensureCategory(bookmarkCategory(folder, file.title, fallbackCategory));
    }
    if (outcome.added > 0 && transaction.commit()) {
        outcome.committed = true;
    } else {
        transaction.rollback();
    }
    return outcome;
}

QByteArray exportBookmarks(FavoritesStore& store, const QString& title, int* count) {
    QList<BookmarkFolder> folders;
    int links = 0;
    for (const QString& category : store.listCategories()) {
        BookmarkFolder folder{category, {}};
        for (const FavoriteLink& link : store.listLinks(category)) {
            folder.links.append({category, link.name, link.address});
        }
        links += static_cast<int>(folder.links.size());
        folders.append(std::move(folder));
    }
    if (count != nullptr) {
        *count = links;
    }
    return writeBookmarkHtml(title, folders);
}

}  // namespace qg::favorites
