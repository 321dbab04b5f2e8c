#pragma once

#include <QString>

// Where downloads are written: a file of their own while they run, moved to the chosen name only when
// complete, and never over another file unless the user agreed to replace it.
namespace qg::downloads {

// path itself when no file has that name, else the first free "name (n).ext" beside it (n from 1).
QString freeFileName(const QString& path);

// The file a download of finalPath is written to while it runs: a free name beside the final file.
QString partialPathFor(const QString& finalPath);

struct PlacedFile {
    QString path;    // where the file now is; empty when it could not be moved
    QString reason;  // why not, for the user
};

// Moves the complete partialPath to finalPath. A file already at finalPath is replaced when replace is set;
// otherwise the download takes the next free name beside it. On failure the partial file stays.
PlacedFile moveIntoPlace(const QString& partialPath, const QString& finalPath, bool replace);

}  // namespace qg::downloads
