/*
 * Collects every ".url" shortcut below a folder by a depth-first walk. It keeps a stack of folders
 * still to list and a set of canonical paths already listed. Each folder's shortcut files are
 * appended in name order before its subfolders are pushed, in reverse name order, so the walk pops
 * them in name order. A symbolic link that leads back to a folder already listed is dropped when
 * its canonical path is met again.
 */
#include "favorites/shortcut_scan.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "favorites/file_system_names.h"

namespace qg::favorites {

namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::path path;
    QString name;
};

// A name without a dot never matches, while "a.URL" and ".url" both match, since the part after
// the last dot is compared without case.
bool hasShortcutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && QStringView(name).mid(dot + 1).compare(u"url", Qt::CaseInsensitive) == 0;
}

void sortByName(std::vector<Entry>& entries) {
    // Orders by name ignoring case and breaks ties with a case-sensitive compare of UTF-16 units,
    // so "A.url" (0x41) always comes before "a.url" (0x61) and the order does not depend on
    // listing order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int ignoringCase = a.name.compare(b.name, Qt::CaseInsensitive);
        return ignoringCase != 0 ? ignoringCase < 0 : a.name < b.name;
    });
}

// The folder's own name; the root of a drive or of the file system is named by itself ("C:", "/").
QString folderNameOf(const fs::path& folder) {
    if (!folder.filename().empty()) {
        return fromFileSystemName(folder.filename());
    }
    // A POSIX root "/" has no root name, so the whole path is used as its name.
    return fromFileSystemName(folder.has_root_name() ? folder.root_name() : folder);
}

fs::path withoutTrailingSeparators(fs::path folder) {
    folder = folder.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty last element ("a/b/" stays "a/b/"),
    // and stepping to the parent gives "a/b", so folderNameOf names the start folder "b"; a bare
    // root has no relative path and is kept.
    while (folder.filename().empty() && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

}  // namespace

QList<ShortcutCandidate> scanForShortcuts(const QString& folder) {
    QList<ShortcutCandidate> found;
    if (folder.isEmpty()) {
        return found;
    }
    std::error_code error;
    const fs::path start = withoutTrailingSeparators(fs::absolute(toFileSystemPath(folder), error));
    if (error) {
        return found;
    }

    std::set<fs::path> scanned;  // by canonical path: a link back to a folder already scanned ends there
    std::vector<fs::path> pending{start};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        // A path that cannot be resolved, such as a broken link or a vanished folder, is skipped
        // along with everything below it.
        const fs::path canonical = fs::canonical(current, error);
        if (error || !scanned.insert(canonical).second) {
            continue;
        }

        std::vector<Entry> files;
        std::vector<Entry> subfolders;
        // A folder refused for lack of permission gives an empty listing instead of an error;
        // other errors end this folder's listing but keep what was already gathered.
        fs::directory_iterator entries(current, fs::directory_options::skip_permission_denied, error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            const QString name = fromFileSystemName(entry.path().filename());
            std::error_code kindError;
            // is_directory follows links, so a link to a folder is queued like a subfolder; a
            // failed check reads as false and the entry is ignored.
            if (entry.is_directory(kindError)) {
                if (!name.startsWith(u'.')) {
                    subfolders.push_back({entry.path(), name});
                }
            } else if (entry.is_regular_file(kindError) && hasShortcutExtension(name)) {
                files.push_back({entry.path(), name});
            }
        }
        error.clear();

        sortByName(files);
        // Taken from the path as reached, not the canonical one, so a folder entered through a
        // link carries the link's name.
        const QString folderName = folderNameOf(current);
        for (const Entry& file : files) {
            found.append(ShortcutCandidate{file.path, fromFileSystemName(file.path), file.name, folderName});
        }
        sortByName(subfolders);
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder) {
            pending.push_back(subfolder->path);  // last pushed is scanned first: name order
        }
    }
    return found;
}

}  // namespace qg::favorites
