/*
 * Turns a read bookmark file into favorites store rows, and the store's contents back into a
 * bookmark file. importBookmarks passes each link through bookmarkName, isImportableAddress and
 * bookmarkCategory, checks it against a case-folded name set and the store's addresses, creates
 * categories when first needed, and keeps everything only if at least one link was added.
 * bookmarkImportReport turns the outcome's counts into the message for the user. exportBookmarks
 * lists every category with its links and hands them to writeBookmarkHtml.
 */
#include "favorites/bookmark_transfer.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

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

// Cutting at count keeps indexes 0 to count-1; when index count-1 is a high surrogate, its low
// half would be lost, so the whole pair goes and the result is one character shorter (50 gives
// 49).
QString cutToCharacters(const QString& text, qsizetype count) {
    if (text.size() <= count) {
        return text;
    }
    // Never half of a surrogate pair.
    return text.left(text.at(count - 1).isHighSurrogate() ? count - 1 : count);
}

}  // namespace

// Picks the first of folder, file title or fallback that is not empty after trimming; fallback
// itself is not trimmed here.
QString bookmarkCategory(const QString& folder, const QString& fileTitle, const QString& fallback) {
    QString name = text::trimSpaces(folder);
    if (name.isEmpty()) {
        name = text::trimSpaces(fileTitle);
    }
    if (name.isEmpty()) {
        name = fallback;
    }
    // Trimmed again because the cut can end on a space.
    return text::trimSpaces(cutToCharacters(name, kCategoryCharacters));
}

QString bookmarkName(const QString& title) {
    return text::trimSpaces(text::cutToGbkBytes(title, kNameBytes));
}

bool isImportableAddress(const QString& address) {
    // An address without a scheme, such as a relative one, gives an empty scheme and is refused;
    // "place:sort=8" gives "place".
    const QString scheme = QUrl(address.trimmed()).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"file";
}

QString bookmarkImportReport(const BookmarkImportOutcome& outcome) {
    QString text = QStringLiteral("共导入：") + QString::number(outcome.added) + QStringLiteral("个地址。");
    // The sum of the three reasons; at zero the report is only the added line.
    const int skipped = outcome.duplicates + outcome.notWebAddresses + outcome.unusable;
    if (skipped == 0) {
        return text;
    }
    QStringList reasons;
    if (outcome.duplicates > 0) {
        reasons.append(QStringLiteral("%1个名称或地址已经存在").arg(outcome.duplicates));
    }
    if (outcome.notWebAddresses > 0) {
        reasons.append(QStringLiteral("%1个不是网页地址（如 place: 查询）").arg(outcome.notWebAddresses));
    }
    if (outcome.unusable > 0) {
        reasons.append(QStringLiteral("%1个缺少名称或地址，或无法保存").arg(outcome.unusable));
    }
    return text + QStringLiteral("\r\n跳过%1个：").arg(skipped) + reasons.join(QStringLiteral("，")) +
           QStringLiteral("。");
}

BookmarkImportOutcome importBookmarks(FavoritesStore& store, const BookmarkFile& file,
                                      const QStringList& existingNames, const QString& fallbackCategory) {
    BookmarkImportOutcome outcome;
    StoreTransaction transaction(store);
    // No transaction: every count zero and committed false.
    if (!transaction.isOpen()) {
        return outcome;
    }
    // Case-folded, so "News" and "news" count as one name; names added below join the set, making
    // a later link with the same name a duplicate.
    QSet<QString> names;
    for (const QString& name : existingNames) {
        names.insert(folded(name));
    }
    const auto ensureCategory = [&store](const QString& category) {
        // A category of only spaces is refused; an existing one is reused, otherwise it is added,
        // and it stays only if the transaction commits.
        return !text::removeAllSpaces(category).isEmpty() &&
               (store.categoryExists(category) || store.addCategory(category));
    };
    for (const BookmarkLink& link : file.links) {
        const QString name = bookmarkName(link.title);
        // The order of these checks decides which counter a skipped link lands in: blank first,
        // then scheme, then duplicate.
        if (text::removeAllSpaces(name).isEmpty() || text::removeAllSpaces(link.address).isEmpty()) {
            ++outcome.unusable;
            continue;
        }
        if (!isImportableAddress(link.address)) {
            ++outcome.notWebAddresses;
            continue;
        }
        if (names.contains(folded(name)) || store.countLinksWithAddress(link.address) != 0) {
            ++outcome.duplicates;
            continue;
        }
        const QString category = bookmarkCategory(link.folder, file.title, fallbackCategory);
        if (ensureCategory(category) && store.addLink(category, name, link.address)) {
            names.insert(folded(name));
            ++outcome.added;
        } else {
            ++outcome.unusable;
        }
    }
    // Their results are ignored; like the links, these categories last only if at least one link
    // was added.
    for (const QString& folder : file.emptyFolders) {
        ensureCategory(bookmarkCategory(folder, file.title, fallbackCategory));
    }
    if (outcome.added > 0 && transaction.commit()) {
        outcome.committed = true;
    } else {
        // Also reached when the commit fails, leaving committed false.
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
            // The writer reads only the title and address of each link.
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
