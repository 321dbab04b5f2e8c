/*
 * Turns scanned shortcut files into favorites links inside a single store transaction.
 * shortcutTitle derives each link name from a file name, capped in GBK bytes. importShortcuts
 * filters the candidates against the names that existed before the import and against stored
 * addresses, creates missing categories on the fly, and commits only when something was added.
 */
#include "favorites/favorites_import.h"

#include <algorithm>

#include "common/gbk_text.h"
#include "favorites/favorites_store.h"
#include "favorites/shortcut_file.h"

namespace qg::favorites {

namespace {

constexpr qsizetype kTitleBytes = 100;

bool lessIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The names as a sorted list, so that each look-up is a binary search with the same comparison as the
// database's.
class NameIndex {
public:
    // Sorting once here means each later contains is a binary search with the same comparison.
    explicit NameIndex(QStringList names) : names_(std::move(names)) {
        std::sort(names_.begin(), names_.end(), lessIgnoringCase);
    }
    bool contains(const QString& name) const {
        return std::binary_search(names_.cbegin(), names_.cend(), name, lessIgnoringCase);
    }

private:
    QStringList names_;
};

}  // namespace

QString shortcutTitle(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    QString title = dot < 0 ? fileName : fileName.left(dot);
    // A title of at most 25 UTF-16 units cannot exceed 100 bytes at up to 4 bytes each, so only
    // longer titles pay for gbkLength. For example, 30 ASCII letters give 120 > 100 and are
    // measured, come to 30 bytes and are kept whole.
    if (title.size() * 4 > kTitleBytes && text::gbkLength(title) > kTitleBytes) {
        title = text::cutToGbkBytes(title, kTitleBytes);
    }
    return text::trimSpaces(title);
}

ImportOutcome importShortcuts(FavoritesStore& store, const QList<ShortcutCandidate>& candidates,
                              const QStringList& existingNames) {
    ImportOutcome outcome;
    StoreTransaction transaction(store);
    // If no transaction can be opened, nothing is written and the outcome reports 0 added and not
    // committed.
    if (!transaction.isOpen()) {
        return outcome;
    }
    // The names as they were before the import: two new shortcuts with one title are both added.
    const NameIndex names(existingNames);
    for (const ShortcutCandidate& candidate : candidates) {
        const QString title = shortcutTitle(candidate.fileName);
        if (text::removeAllSpaces(title).isEmpty() || names.contains(title)) {
            continue;
        }
        const QString address = readShortcutUrl(candidate.file);
        if (text::removeAllSpaces(address).isEmpty() || store.countLinksWithAddress(address) >= 1) {
            continue;
        }
        // A category is created only when a candidate needs it. If it cannot be created, only this
        // candidate is skipped.
        if (!store.categoryExists(candidate.folderName) && !store.addCategory(candidate.folderName)) {
            continue;
        }
        if (store.addLink(candidate.folderName, title, address)) {
            ++outcome.added;
        }
    }
    // Both zero additions and a failed commit lead to the rollback, so categories created for
    // candidates whose links were never added do not remain.
    if (outcome.added > 0 && transaction.commit()) {
        outcome.committed = true;
    } else {
        transaction.rollback();
    }
    return outcome;
}

}  // namespace qg::favorites
