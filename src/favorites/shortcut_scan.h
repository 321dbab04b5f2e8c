#pragma once

#include <QList>
#include <QString>
#include <filesystem>

namespace qg::favorites {

// A shortcut file found by the scan.
struct ShortcutCandidate {
    std::filesystem::path file;  // as the file system spells it, to open it whatever its name's encoding
    QString path;                // the full path as text
    QString fileName;            // the file's name as text
    QString folderName;          // the name of the folder holding it (as spelled on disk)
};

// Every file with the extension ".url" (any letter case) below the folder: a folder's files, in name
// order, before the contents of its subfolders, which are scanned in name order. Subfolders whose name
// begins with "." are skipped; symbolic links are followed, but no folder is scanned twice, so a link
// loop ends. A folder that cannot be read contributes nothing. An empty folder text scans nothing.
QList<ShortcutCandidate> scanForShortcuts(const QString& folder);

}  // namespace qg::favorites
