#include "keyed/keyed_text.h"

#include "common/gbk_text.h"

namespace qg::keyed {

namespace {

constexpr QByteArrayView kLineBreak("\r\n");
constexpr QByteArrayView kEntrySeparator("=|");

struct Line {
    qsizetype start = 0;   // offset of the line's first byte in the text
    qsizetype end = 0;     // offset just past its CR LF, or the end of the text for a last line without one
    QByteArrayView bytes;  // the line without its CR LF
};

// Walks the text line by line. Splitting the GBK bytes at CR LF is safe: neither byte occurs inside a
// multi-byte character.
class LineCursor {
public:
    explicit LineCursor(const QByteArray& text) : text_(text) {}

    std::optional<Line> next() {
        if (position_ >= text_.size()) {
            return std::nullopt;
        }
        Line line;
        line.start = position_;
        const qsizetype breakAt = text_.indexOf(kLineBreak, position_);
        if (breakAt < 0) {
            line.bytes = QByteArrayView(text_).sliced(position_);
            line.end = text_.size();
        } else {
            line.bytes = QByteArrayView(text_).sliced(position_, breakAt - position_);
            line.end = breakAt + kLineBreak.size();
        }
        position_ = line.end;
        return line;
    }

private:
    const QByteArray& text_;
    qsizetype position_ = 0;
};

QString decode(QByteArrayView bytes) {
    return text::fromGbk(bytes.toByteArray());
}

char16_t asciiLower(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

bool equalsIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode())) {
            return false;
        }
    }
    return true;
}

// The header that starts the requested section: the whole line, nothing trimmed, only ASCII letters
// compared without case.
bool isHeaderOf(const Line& line, const QString& section) {
    return equalsIgnoringAsciiCase(decode(line.bytes),
                                   QString(QLatin1Char('[') + section + QLatin1Char(']')));
}

// Whether a line of this text reads as a header.
bool readsAsHeader(const QString& lineText) {
    const QString trimmed = text::trimSpaces(lineText);
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// Any header, which ends the current section. Compared on the decoded text, because "]" can be the second
// byte of a Chinese character.
bool isAnyHeader(const Line& line) {
    return readsAsHeader(decode(line.bytes));
}

// The text before the first "=|", exactly as it is in the line. "=" never occurs inside a multi-byte
// character, so the byte pair "=|" always is the separator.
std::optional<QByteArrayView> keyPiece(const Line& line) {
    const qsizetype at = line.bytes.indexOf(kEntrySeparator);
    if (at < 0) {
        return std::nullopt;
    }
    return line.bytes.first(at);
}

bool keyMatches(QByteArrayView piece, const QString& key) {
    return text::trimSpaces(decode(piece)) == key;
}

// A cursor on the line after the first header of the section, or nothing when the section is missing.
std::optional<LineCursor> openSection(const QByteArray& text, const QString& section) {
    LineCursor cursor(text);
    while (const std::optional<Line> line = cursor.next()) {
        if (isHeaderOf(*line, section)) {
            return cursor;
        }
    }
    return std::nullopt;
}

QByteArray entryLine(QByteArrayView keyBytes, const QString& value) {
    QByteArray line = keyBytes.toByteArray();
    line += kEntrySeparator;
    line += text::toGbk(value);
    line += kLineBreak;
    return line;
}

// Appends whole lines; a last line left without its CR LF is ended first so that the new line does not
// run into it.
void appendLines(QByteArray& text, const QByteArray& lines) {
    if (!text.isEmpty() && !text.endsWith(kLineBreak)) {
        text += kLineBreak;
    }
    text += lines;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

}  // namespace

std::optional<QString> findValueInText(const QByteArray& text, const QString& section, const QString& key) {
    std::optional<LineCursor> cursor = openSection(text, section);
    if (!cursor) {
        return std::nullopt;
    }
    while (const std::optional<Line> line = cursor->next()) {
        if (isAnyHeader(*line)) {
            break;
        }
        const std::optional<QByteArrayView> piece = keyPiece(*line);
        // Only a line that splits into exactly two pieces can match.
        if (piece && line->bytes.count(kEntrySeparator) == 1 && keyMatches(*piece, key)) {
            return decode(line->bytes.sliced(piece->size() + kEntrySeparator.size()));
        }
    }
    return std::nullopt;
}

QStringList listKeysInText(const QByteArray& text, const QString& section) {
    QStringList keys;
    std::optional<LineCursor> cursor = openSection(text, section);
    if (!cursor) {
        return keys;
    }
    while (const std::optional<Line> line = cursor->next()) {
        if (isAnyHeader(*line)) {
            break;
        }
        if (const std::optional<QByteArrayView> piece = keyPiece(*line)) {
            keys.append(text::trimSpaces(decode(*piece)));
        }
    }
    return keys;
}

bool isWritableEntry(const QString& section, const QString& key, const QString& value) {
    for (const QString* part : {&section, &key, &value}) {
        if (text::trimSpaces(*part).isEmpty() || hasLineBreak(*part)) {
            return false;
        }
    }
    // "[a=|b]" would be read back as a header, ending the section before the entries that follow it. The
    // key's own spaces, kept when an entry is replaced, change nothing here: they are trimmed either way.
    return !readsAsHeader(key + QString::fromLatin1(kEntrySeparator) + value);
}

bool writeValueInText(QByteArray& text, const QString& section, const QString& key, const QString& value) {
    if (!isWritableEntry(section, key, value)) {
        return false;
    }
    std::optional<LineCursor> cursor = openSection(text, section);
    if (!cursor) {
        QByteArray lines = text::toGbk(QLatin1Char('[') + section + QLatin1Char(']'));
        lines += kLineBreak;
        lines += entryLine(text::toGbk(key), value);
        appendLines(text, lines);
        return true;
    }
    while (const std::optional<Line> line = cursor->next()) {
        // A matching entry is looked for before a header, as a line may be both.
        const std::optional<QByteArrayView> piece = keyPiece(*line);
        if (piece && keyMatches(*piece, key)) {
            // The key keeps its spaces as they were in the file.
            const QByteArray replacement = entryLine(*piece, value);
            text.replace(line->start, line->end - line->start, replacement);
            return true;
        }
        if (isAnyHeader(*line)) {
            // The new entry becomes the last line of the section.
            text.insert(line->start, entryLine(text::toGbk(key), value));
            return true;
        }
    }
    appendLines(text, entryLine(text::toGbk(key), value));
    return true;
}

bool deleteKeyInText(QByteArray& text, const QString& section, const QString& key) {
    std::optional<LineCursor> cursor = openSection(text, section);
    if (!cursor) {
        return false;
    }
    while (const std::optional<Line> line = cursor->next()) {
        if (isAnyHeader(*line)) {
            break;
        }
        const std::optional<QByteArrayView> piece = keyPiece(*line);
        if (piece && keyMatches(*piece, key)) {
            text.remove(line->start, line->end - line->start);
            return true;
        }
    }
    return false;
}

}  // namespace qg::keyed
