#include "scanner/url_bytes.h"

namespace qg::scanner {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool carriedAsItStandsAt(unsigned char c, bool encodeHash) {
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

// Looked up rather than decided: every byte of every request's address is asked. '%' is looked at apart
// (it stands only where it starts an escape).
struct CarriedTable {
    bool keepsHash[256] = {};
    bool encodesHash[256] = {};
    constexpr CarriedTable() {
        for (int c = 0; c < 256; ++c) {
            keepsHash[c] = c != '%' && carriedAsItStandsAt(static_cast<unsigned char>(c), false);
            encodesHash[c] = c != '%' && carriedAsItStandsAt(static_cast<unsigned char>(c), true);
        }
    }
};

constexpr CarriedTable kCarried;

}  // namespace

QByteArray urlBytes(QStringView text, bool encodeHash) {
    // Every request's address goes through here.
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const bool* carried = encodeHash ? kCarried.encodesHash : kCarried.keepsHash;
    const auto carriedAsItStands = [carried](char c) { return carried[static_cast<unsigned char>(c)]; };
    const QByteArray utf8 = text.toUtf8();
    const char* in = utf8.constData();
    const qsizetype size = utf8.size();
    const auto escapeAt = [in, size](qsizetype i) {
        return i + 2 < size && isHex(in[i + 1]) && isHex(in[i + 2]);
    };
    // Most addresses need no change at all: then they are the UTF-8 bytes themselves, not copied.
    qsizetype first = 0;
    for (; first < size; ++first) {
        if (!carriedAsItStands(in[first]) && (in[first] != '%' || !escapeAt(first))) {
            break;
        }
    }
    if (first == size) {
        return utf8;
    }
    QByteArray bytes;
    bytes.reserve(size + size / 4);
    bytes.append(in, first);
    for (qsizetype i = first; i < size; ++i) {
        const char c = in[i];
        if (c == '%') {
            bytes.append(escapeAt(i) ? QByteArrayView("%") : QByteArrayView("%25"));
        } else if (carriedAsItStands(c)) {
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
