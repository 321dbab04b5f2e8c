#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text rules shared by both programs. Inside the program text is QString; where bytes are counted, cut or
// written to files, the bytes are those of the GBK form, with GB18030 four-byte sequences for characters
// that GBK lacks so that nothing is lost.
namespace qg::text {

// The GBK/GB18030 bytes of the text.
QByteArray toGbk(const QString& text);

// Text from GBK/GB18030 bytes; bytes that form no character become U+FFFD.
QString fromGbk(const QByteArray& bytes);

// The whole file's bytes; nothing when it cannot be opened or read to the end.
std::optional<QByteArray> readFileBytes(const QString& path);

// The whole text of a file in GBK/GB18030; nothing when it cannot be read.
std::optional<QString> readGbkFile(const QString& path);

// Number of bytes of the GBK form (an ASCII character counts one, a Chinese character two).
qsizetype gbkLength(const QString& text);

// The longest leading part of the text whose GBK form has at most maxBytes bytes; never half a character.
// A lone surrogate counts as the substitute byte it is written as, even at the end of the part.
QString cutToGbkBytes(const QString& text, qsizetype maxBytes);

// Leading and trailing space characters (U+0020 only) removed.
QString trimSpaces(const QString& text);

// Every space character (U+0020) removed.
QString removeAllSpaces(const QString& text);

// Comparisons that ignore letter case for every letter (Unicode case folding), not only ASCII.
bool equalsIgnoreCase(const QString& a, const QString& b);
bool containsIgnoreCase(const QString& haystack, const QString& needle);

}  // namespace qg::text
