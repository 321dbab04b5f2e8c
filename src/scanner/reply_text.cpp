#include "scanner/reply_text.h"

#include <QStringDecoder>
#include <algorithm>

namespace qg::scanner {

namespace {

// A meta tag that declares a charset sits in the head: the first few kilobytes are enough.
constexpr qsizetype kMetaSearchBytes = 4096;

// Read by hand rather than with a pattern: every reply of a scan comes through here.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isCharsetChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == ':' || c == '-';
}

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// `word` is lower-case ASCII letters and '<'.
qsizetype indexOfIgnoreCase(QByteArrayView text, QByteArrayView word, qsizetype from) {
    const char first = word.front();
    for (qsizetype at = from; at + word.size() <= text.size(); ++at) {
        // Only a first letter that matches is worth a whole comparison.
        if ((text[at] | 0x20) == first &&
            qstrnicmp(text.data() + at, word.size(), word.data(), word.size()) == 0) {
            return at;
        }
    }
    return -1;
}

// The first "charset", spaces, "=", spaces, an optional quote, spaces and a name in the text: the name.
QByteArray charsetIn(QByteArrayView text) {
    for (qsizetype at = indexOfIgnoreCase(text, "charset", 0); at >= 0;
         at = indexOfIgnoreCase(text, "charset", at + 1)) {
        qsizetype i = at + 7;
        const auto skipSpaces = [&text, &i] {
            while (i < text.size() && isSpace(text[i])) {
                ++i;
            }
        };
        skipSpaces();
        if (i >= text.size() || text[i] != '=') {
            continue;
        }
        ++i;
        skipSpaces();
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            ++i;
        }
        skipSpaces();
        const qsizetype start = i;
        while (i < text.size() && isCharsetChar(text[i])) {
            ++i;
        }
        if (i > start) {
            return text.sliced(start, i - start).toByteArray().toLower();
        }
    }
    return {};
}

}  // namespace

QByteArray declaredCharset(const QByteArray& body, const QByteArray& headText) {
    const QByteArrayView head(headText);
    for (qsizetype start = 0; start < head.size();) {
        qsizetype end = head.indexOf('\n', start);
        end = end < 0 ? head.size() : end;
        const QByteArrayView line = head.sliced(start, end - start);
        start = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare("content-type", Qt::CaseInsensitive) == 0) {
            if (QByteArray charset = charsetIn(line.sliced(colon + 1)); !charset.isEmpty()) {
                return charset;
            }
        }
    }
    // Each <meta> tag (the word, then anything up to the tag's end) near the start of the body.
    const QByteArrayView start = QByteArrayView(body).first(std::min(body.size(), kMetaSearchBytes));
    for (qsizetype at = indexOfIgnoreCase(start, "<meta", 0); at >= 0;
         at = indexOfIgnoreCase(start, "<meta", at + 1)) {
        const qsizetype after = at + 5;
        if (after < start.size() && isWordChar(start[after])) {
            continue;
        }
        const qsizetype end = start.indexOf('>', after);
        if (end < 0) {
            break;
        }
        if (QByteArray charset = charsetIn(start.sliced(at, end + 1 - at)); !charset.isEmpty()) {
            return charset;
        }
        at = end;
    }
    return {};
}

QString replyText(const QByteArray& body, const QByteArray& headText) {
    if (body.isEmpty()) {
        return {};
    }
    const QByteArray charset = declaredCharset(body, headText);
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "x-gbk" ||
        charset == "cp936") {
        QStringDecoder gb18030("GB18030");
        if (gb18030.isValid()) {
            return gb18030.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

}  // namespace qg::scanner
