#pragma once

#include <QByteArray>
#include <QStringView>

// The bytes of a request target as the scanner sends them.
namespace qg::scanner {

// The URL bytes of a text, changed only where a URL cannot carry it as it stands: every character beyond
// ASCII as the %XX escapes of its UTF-8 bytes; control characters, space, '"', '<', '>', '\', '^', '`',
// '{', '|', '}' as %XX; a '%' that starts no escape as %25. Escapes already written (%41) stay as they are.
// With encodeHash a '#' becomes %23 too (inside a name it is text, not the start of a fragment).
QByteArray urlBytes(QStringView text, bool encodeHash);

}  // namespace qg::scanner
