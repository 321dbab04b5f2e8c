#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

// Internet shortcut files (.url): small INI files whose [InternetShortcut] section holds the address.
namespace qg::favorites {

// The value of a key in an INI text, read as the Windows profile reader does: section and key names ignore
// letter case, names and value are trimmed of white space, a value in matching quotes loses them, the first
// match wins. Lines may end in CR LF or LF. Empty when the section or key is missing.
QString readIniValue(const QString& iniText, const QString& section, const QString& key);

// The text of an INI file's bytes: UTF-16 with a byte-order mark, UTF-8 (with or without a mark) when the
// bytes are valid UTF-8, otherwise GBK, the code page of Chinese Windows.
QString decodeIniText(const QByteArray& bytes);

// The "URL" value of section "InternetShortcut" of the file; empty when the file cannot be read or holds
// none.
QString readShortcutUrl(const std::filesystem::path& file);

}  // namespace qg::favorites
