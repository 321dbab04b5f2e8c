#include "scanner/url_bytes.h"

namespace qg::scanner {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool carriedAsItStands(char c, bool encodeHash) {
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        case '#':
            return !encodeHash;
        default:
            return true;
    }
}

}  // namespace

QByteArray urlBytes(QStringView text, bool encodeHash) {
    // Every request's address goes through here: one pass over the bytes, no temporary arrays.
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    const char* in = utf8.constData();
    const qsizetype size = utf8.size();
    QByteArray bytes;
    bytes.reserve(size + size / 4);
    for (qsizetype i = 0; i < size; ++i) {
        const char c = in[i];
        if (c == '%') {
            const bool escape = i + 2 < size && isHex(in[i + 1]) && isHex(in[i + 2]);
            bytes.append(escape ? QByteArrayView("%") : QByteArrayView("%25"));
        } else if (carriedAsItStands(c, encodeHash)) {
            bytes.append(c);
        } else {
            const auto byte = static_cast<uchar>(c);
            const char escaped[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
            bytes.append(escaped, 3);
        }
    }
    return bytes;
}

}  // namespace qg::scanner
