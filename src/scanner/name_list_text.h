#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// The text of the name list: one name per line. Kept as one block of characters with the start of every
// line, so that millions of names cost a few bytes each and appending at the end costs only what is added.
namespace qg::scanner {

struct TextPosition {
    qsizetype line = 0;
    qsizetype column = 0;
    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

class NameListText {
public:
    NameListText();

    // Replaces the whole text. CR LF, a lone LF and a lone CR each end a line.
    void setText(const QString& text);
    // The name list's text: the lines joined by "\r\n" (a list that ends with a line break ends in "\r\n").
    QString text() const;
    // The lines joined by "\n", as the clipboard carries them.
    QString plainText() const { return chars_; }
    // Adds text at the very end, line breaks read as in setText.
    void append(const QString& text);

    qsizetype lineCount() const { return static_cast<qsizetype>(starts_.size()); }
    QStringView line(qsizetype index) const;
    qsizetype lineLength(qsizetype index) const;
    bool isEmpty() const { return chars_.isEmpty(); }
    // The line with the most characters (0 when all are empty).
    qsizetype longestLine() const;

    TextPosition endPosition() const;
    // The nearest valid position.
    TextPosition clamp(TextPosition position) const;
    // Inserts text at a position and returns the position right after it.
    TextPosition insert(TextPosition at, const QString& text);
    void remove(TextPosition from, TextPosition to);
    // The text between two positions, lines joined by "\n".
    QString textBetween(TextPosition from, TextPosition to) const;

private:
    qsizetype offsetOf(TextPosition position) const;

    QString chars_;                  // the lines joined by '\n'
    std::vector<qsizetype> starts_;  // offset of every line in chars_
};

}  // namespace qg::scanner
