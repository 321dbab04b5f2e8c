#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The line rules of keyed files, applied to the deciphered text: GBK bytes, lines ending in CR LF, section
// headers "[name]" and entries "key=|value". Edits touch only the line they concern; every other byte of
// the text stays as it was.
namespace qg::keyed {

// The value of the first entry of the section whose trimmed key equals the key; nothing when the section
// or the entry is missing, or when that entry's line holds more than one "=|".
std::optional<QString> findValueInText(const QByteArray& text, const QString& section, const QString& key);

// The trimmed keys of the section's entries in text order.
QStringList listKeysInText(const QByteArray& text, const QString& section);

// Whether section, key and value can be written: none blank after trimming spaces, none holding a line
// break (a line break would let the value forge further lines of the file), and not a key beginning with
// "[" together with a value ending in "]" (the entry's line would read as a section header).
bool isWritableEntry(const QString& section, const QString& key, const QString& value);

// Replaces the first entry of the section with the key, or adds it at the end of the section, or adds
// the section with the entry at the end of the text. False, with the text unchanged, when the entry is
// not writable.
bool writeValueInText(QByteArray& text, const QString& section, const QString& key, const QString& value);

// Removes the first entry of the section with the key, line break included. False when there is none.
bool deleteKeyInText(QByteArray& text, const QString& section, const QString& key);

}  // namespace qg::keyed
