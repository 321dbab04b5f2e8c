#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Name-list files: the name list's text as GBK bytes (GB18030 for characters GBK lacks), nothing else.
// A file that begins with a UTF-8 or UTF-16 byte-order mark is read in that encoding instead.
namespace qg::scanner {

// The text of a name-list file's bytes: after a UTF-8 or UTF-16 (either byte order) byte-order mark in
// that encoding, the mark itself dropped; otherwise GBK.
QString nameListText(const QByteArray& bytes);

// The file's text, or nothing when it cannot be read.
std::optional<QString> readNameListFile(const QString& path);

// Writes the text, replacing the file's content; false when the file could not be written (the old content
// is then left as it was).
bool writeNameListFile(const QString& path, const QString& text);

}  // namespace qg::scanner
