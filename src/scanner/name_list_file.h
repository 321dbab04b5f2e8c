#pragma once

#include <QString>
#include <optional>

// Name-list files: the name list's text as GBK bytes (GB18030 for characters GBK lacks), nothing else.
namespace qg::scanner {

// The file's text, or nothing when it cannot be read.
std::optional<QString> readNameListFile(const QString& path);

// Writes the text, replacing the file's content; false when the file could not be written (the old content
// is then left as it was).
bool writeNameListFile(const QString& path, const QString& text);

}  // namespace qg::scanner
