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
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '%') {
            const bool escape = i + 2 < utf8.size() && isHex(utf8.at(i + 1)) && isHex(utf8.at(i + 2));
            bytes += escape ? QByteArray("%") : QByteArray("%25");
        } else if (carriedAsItStands(c, encodeHash)) {
            bytes += c;
        } else {
            bytes += '%' + QByteArray::number(static_cast<uchar>(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return bytes;
}

}  // namespace qg::scanner
