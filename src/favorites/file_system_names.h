#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

// File names between Qt text and std::filesystem. On Linux a name is a byte string: folders copied from
// Windows may carry GBK names, which are shown as text but must be opened by their original bytes.
namespace qg::favorites {

// The path of a text as the file system spells it.
std::filesystem::path toFileSystemPath(const QString& path);

// A name or path as text: UTF-8 when the bytes are valid UTF-8, otherwise GBK.
QString fromFileSystemName(const std::filesystem::path& name);

// Text from bytes that are UTF-8 (with or without a byte-order mark) when they are valid UTF-8, otherwise
// GBK.
QString decodeUtf8OrGbk(const QByteArray& bytes);

}  // namespace qg::favorites
