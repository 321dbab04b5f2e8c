#include "scanner/name_list_text.h"

#include <algorithm>

namespace qg::scanner {

namespace {

// Every CR LF, lone CR and lone LF becomes one '\n'. One pass: QString::replace moves the whole tail of
// the text for every thousand matches, which takes seconds on a generated list.
QString withLineFeeds(const QString& text) {
    if (!text.contains(u'\r')) {
        return text;
    }
    // The output is never longer than the input because CR LF shrinks to one character, so one
    // buffer of the input's size suffices and truncate trims it; "a\r\nb" (4) becomes "a\nb" (3).
    QString result(text.size(), Qt::Uninitialized);
    QChar* out = result.data();
    const QChar* in = text.constData();
    const QChar* end = in + text.size();
    while (in != end) {
        if (*in == u'\r') {
            *out++ = u'\n';
            // Swallowing the LF after a CR makes CR LF a single break; a CR at the end or before
            // another CR stays a break of its own.
            if (++in != end && *in == u'\n') {
                ++in;
            }
        } else {
            *out++ = *in++;
        }
    }
    result.truncate(out - result.constData());
    return result;
}

}  // namespace

NameListText::NameListText() : starts_{0} {}

void NameListText::setText(const QString& text) {
    chars_ = withLineFeeds(text);
    starts_.assign(1, 0);
    starts_.reserve(chars_.count(u'\n') + 1);
    const QChar* data = chars_.constData();
    for (qsizetype i = 0; i < chars_.size(); ++i) {
        if (data[i] == u'\n') {
            starts_.push_back(i + 1);
        }
    }
}

QString NameListText::text() const {
    QString result;
    // One extra character per line leaves room for each '\n' growing into "\r\n".
    result.reserve(chars_.size() + lineCount());
    const QChar* data = chars_.constData();
    qsizetype from = 0;
    for (qsizetype i = 0; i < chars_.size(); ++i) {
        if (data[i] == u'\n') {
            result.append(data + from, i - from);
            result += QLatin1String("\r\n");
            from = i + 1;
        }
    }
    result.append(data + from, chars_.size() - from);
    return result;
}

void NameListText::append(const QString& text) {
    insert(endPosition(), text);
}

QStringView NameListText::line(qsizetype index) const {
    return QStringView(chars_).mid(starts_[index], lineLength(index));
}

qsizetype NameListText::lineLength(qsizetype index) const {
    // A line ends one before the next line's start, where its '\n' sits; the last line runs to the
    // end of chars_. For "ab\ncd", starts are 0 and 3, so both lines have length 2.
    const qsizetype end = index + 1 < lineCount() ? starts_[index + 1] - 1 : chars_.size();
    return end - starts_[index];
}

qsizetype NameListText::longestLine() const {
    qsizetype longest = 0;
    qsizetype longestLength = 0;
    for (qsizetype i = 0; i < lineCount(); ++i) {
        const qsizetype length = lineLength(i);
        // The strict comparison keeps the first of several equally long lines.
        if (length > longestLength) {
            longest = i;
            longestLength = length;
        }
    }
    return longest;
}

TextPosition NameListText::endPosition() const {
    return {lineCount() - 1, lineLength(lineCount() - 1)};
}

TextPosition NameListText::clamp(TextPosition position) const {
    position.line = std::clamp<qsizetype>(position.line, 0, lineCount() - 1);
    // The line is clamped first because the column's range depends on that line's length.
    position.column = std::clamp<qsizetype>(position.column, 0, lineLength(position.line));
    return position;
}

qsizetype NameListText::offsetOf(TextPosition position) const {
    position = clamp(position);
    return starts_[position.line] + position.column;
}

TextPosition NameListText::insert(TextPosition at, const QString& text) {
    at = clamp(at);
    const QString added = withLineFeeds(text);
    if (added.isEmpty()) {
        return at;
    }
    const qsizetype offset = offsetOf(at);
    std::vector<qsizetype> newStarts;
    for (qsizetype i = 0; i < added.size(); ++i) {
        if (added.at(i) == u'\n') {
            // These starts are already final offsets, since they lie inside the inserted text,
            // before the tail that gets shifted.
            newStarts.push_back(offset + i + 1);
        }
    }
    // At the end of the text there are no later starts to shift, so appending costs only the added
    // characters.
    if (offset == chars_.size()) {
        chars_.append(added);
    } else {
        chars_.insert(offset, added);
        // Only lines after at.line move; this runs before the new starts are inserted, which must
        // not be shifted again.
        for (auto it = starts_.begin() + at.line + 1; it != starts_.end(); ++it) {
            *it += added.size();
        }
    }
    starts_.insert(starts_.begin() + at.line + 1, newStarts.begin(), newStarts.end());
    if (newStarts.empty()) {
        return {at.line, at.column + added.size()};
    }
    const qsizetype line = at.line + static_cast<qsizetype>(newStarts.size());
    return {line, offset + added.size() - starts_[line]};
}

void NameListText::remove(TextPosition from, TextPosition to) {
    from = clamp(from);
    to = clamp(to);
    if (to < from) {
        std::swap(from, to);
    }
    const qsizetype begin = offsetOf(from);
    const qsizetype end = offsetOf(to);
    if (begin == end) {
        return;
    }
    chars_.remove(begin, end - begin);
    // The breaks between from.line and to.line disappear, so the starts of lines from.line+1 to
    // to.line go, and every later start moves back by the removed count.
    starts_.erase(starts_.begin() + from.line + 1, starts_.begin() + to.line + 1);
    for (auto it = starts_.begin() + from.line + 1; it != starts_.end(); ++it) {
        *it -= end - begin;
    }
}

QString NameListText::textBetween(TextPosition from, TextPosition to) const {
    // offsetOf clamps both ends, and either order is accepted.
    qsizetype begin = offsetOf(from);
    qsizetype end = offsetOf(to);
    if (end < begin) {
        std::swap(begin, end);
    }
    return chars_.mid(begin, end - begin);
}

}  // namespace qg::scanner
