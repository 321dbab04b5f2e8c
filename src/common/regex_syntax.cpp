#include "common/regex_syntax.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qg::regex {

namespace {

// ECMAScript white space and line terminators, as items of a PCRE2 class: the space separators (Zs: space,
// NBSP, U+1680, U+2000-U+200A, U+202F, U+205F, ideographic space U+3000) written out, because \p{Zs} next
// to \W in a negated class lets PCRE2 10.42 match non-ASCII word characters.
constexpr QStringView kSpaceItems =
    u"\\t\\n\\x{b}\\f\\r "
    u"\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}";
// ECMAScript's line terminators: "." matches anything else; in multiline mode ^ and $ match next to them.
constexpr QStringView kAnyButLineTerminator = u"[^\\n\\r\\x{2028}\\x{2029}]";
constexpr QStringView kLineStart = u"(?<![^\\n\\r\\x{2028}\\x{2029}])";
constexpr QStringView kLineEnd = u"(?![^\\n\\r\\x{2028}\\x{2029}])";

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isOctalDigit(QChar c) {
    return c >= u'0' && c <= u'7';
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

QString codePointEscape(char32_t codePoint) {
    return QStringLiteral("\\x{%1}").arg(uint(codePoint), 0, 16);
}

class Translator {
public:
    Translator(QStringView pattern, bool multiline) : p_(pattern), multiline_(multiline) {}

    std::optional<QString> run() {
        countCaptureGroups();
        out_.reserve(p_.size() + 16);
        while (pos_ < p_.size()) {
            const QChar c = p_[pos_];
            if (c == u'\\') {
                if (!escapeOutsideClass())
                    return std::nullopt;
            } else if (c == u'[') {
                if (!characterClass())
                    return std::nullopt;
            } else if (c == u'.') {
                out_ += kAnyButLineTerminator;
                ++pos_;
            } else if (multiline_ && (c == u'^' || c == u'$')) {
                out_ += c == u'^' ? kLineStart : kLineEnd;
                ++pos_;
            } else {
                if (c == u'(') {
                    openGroup();
                } else if (c == u')') {
                    if (openGroups_.empty())
                        return std::nullopt;
                    closeGroup();
                }
                out_ += c;
                ++pos_;
            }
        }
        if (!openGroups_.empty())
            return std::nullopt;
        return out_;
    }

private:
    QChar at(qsizetype i) const { return i < p_.size() ? p_[i] : QChar(); }

    // The name of the capturing group "(?<name>" or "(?P<name>" opening at i; empty for an unnamed
    // group, no value for a parenthesis that captures nothing.
    std::optional<QStringView> captureName(qsizetype i) const {
        if (at(i + 1) != u'?')
            return QStringView();
        qsizetype nameStart = -1;
        if (at(i + 2) == u'<' && at(i + 3) != u'=' && at(i + 3) != u'!')
            nameStart = i + 3;
        else if (at(i + 2) == u'P' && at(i + 3) == u'<')
            nameStart = i + 4;
        if (nameStart < 0)
            return std::nullopt;
        const qsizetype nameEnd = p_.indexOf(u'>', nameStart);
        return nameEnd < 0 ? p_.mid(nameStart) : p_.sliced(nameStart, nameEnd - nameStart);
    }

    // Capturing groups in the order ECMAScript numbers them; decides whether \N is a back-reference and
    // whether \k starts a named one.
    void countCaptureGroups() {
        int& count = groupCount_;
        bool inClass = false;
        for (qsizetype i = 0; i < p_.size(); ++i) {
            const QChar c = p_[i];
            if (c == u'\\') {
                ++i;
            } else if (inClass) {
                if (c == u']')
                    inClass = false;
            } else if (c == u'[') {
                inClass = true;
                if (at(i + 1) == u'^')
                    ++i;
                if (at(i + 1) == u']') {  // "[]" and "[^]" end at once
                    ++i;
                    inClass = false;
                }
            } else if (c == u'(') {
                if (const std::optional<QStringView> name = captureName(i)) {
                    ++count;
                    groupNames_.push_back(name->toString());
                    if (!name->isEmpty())
                        hasNamedGroups_ = true;
                }
            }
        }
    }

    // The parenthesis at pos_ opens a group: a capturing one takes the next number, a lookbehind is noted.
    void openGroup() {
        OpenGroup group;
        if (captureName(pos_)) {
            group.number = ++groupsOpened_;
            if (group.number > int(groupClosed_.size()))
                groupClosed_.resize(group.number, false);
        } else {
            group.lookbehind = at(pos_ + 2) == u'<' && (at(pos_ + 3) == u'=' || at(pos_ + 3) == u'!');
        }
        lookbehindDepth_ += group.lookbehind ? 1 : 0;
        openGroups_.push_back(group);
    }

    void closeGroup() {
        const OpenGroup group = openGroups_.back();
        openGroups_.pop_back();
        if (group.number > 0)
            groupClosed_[group.number - 1] = true;
        lookbehindDepth_ -= group.lookbehind ? 1 : 0;
    }

    // A back-reference to group `number`. One to a group that has not been closed at this point of the
    // pattern has no capture to read in ECMAScript and matches empty. The others are wrapped in a group:
    // PCRE2's JIT fails a repeated reference to an unset group ("\1+") instead of matching empty. Inside a
    // lookbehind ECMAScript reads right to left, so there the reference is left to PCRE2.
    void backReference(int number) {
        if (lookbehindDepth_ == 0 && (number > int(groupClosed_.size()) || !groupClosed_[number - 1]))
            out_ += u"(?:)";
        else
            out_ += QStringLiteral("(?:\\g{%1})").arg(number);
    }

    // \uXXXX at pos_ (pointing at the backslash); joins a surrogate pair written as two escapes.
    bool unicodeEscape() {
        const auto hex4 = [this](qsizetype from) {
            int value = 0;
            for (qsizetype k = 0; k < 4; ++k) {
                const int digit = hexValue(at(from + k));
                if (digit < 0)
                    return -1;
                value = value * 16 + digit;
            }
            return value;
        };
        const int unit = hex4(pos_ + 2);
        if (unit < 0)
            return false;
        pos_ += 6;
        char32_t codePoint = char32_t(unit);
        if (QChar::isHighSurrogate(codePoint) && at(pos_) == u'\\' && at(pos_ + 1) == u'u') {
            const int low = hex4(pos_ + 2);
            if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                codePoint = QChar::surrogateToUcs4(char16_t(unit), char16_t(low));
                pos_ += 6;
            }
        }
        out_ += codePointEscape(codePoint);
        return true;
    }

    // \xHH at pos_.
    bool hexEscape() {
        const int high = hexValue(at(pos_ + 2));
        const int low = hexValue(at(pos_ + 3));
        if (high < 0 || low < 0)
            return false;
        out_ += codePointEscape(char32_t(high * 16 + low));
        pos_ += 4;
        return true;
    }

    // Legacy octal escape at pos_ + 1: up to three octal digits with a value of at most 0377.
    void octalEscape() {
        qsizetype i = pos_ + 1;
        int value = p_[i].unicode() - u'0';
        ++i;
        if (isOctalDigit(at(i))) {
            value = value * 8 + (p_[i].unicode() - u'0');
            ++i;
            if (value < 32 && isOctalDigit(at(i))) {
                value = value * 8 + (p_[i].unicode() - u'0');
                ++i;
            }
        }
        out_ += codePointEscape(char32_t(value));
        pos_ = i;
    }

    // The escapes that read the same inside and outside a class. Returns false when `c` is not one of them.
    bool commonEscape(QChar c) {
        switch (c.unicode()) {
            case u'd':
            case u'D':
            case u'w':
            case u'W':
            case u'f':
            case u'n':
            case u'r':
            case u't':
                out_ += u'\\';
                out_ += c;
                pos_ += 2;
                return true;
            case u'v':
                out_ += u"\\x{b}";
                pos_ += 2;
                return true;
            case u'u':
                if (!unicodeEscape()) {
                    out_ += u'u';
                    pos_ += 2;
                }
                return true;
            case u'x':
                if (!hexEscape()) {
                    out_ += u'x';
                    pos_ += 2;
                }
                return true;
            case u'c':
                if (isAsciiLetter(at(pos_ + 2))) {
                    out_ += codePointEscape(char32_t(at(pos_ + 2).unicode() % 32));
                    pos_ += 3;
                } else {
                    out_ += u"\\\\";  // a backslash; the "c" follows as itself
                    pos_ += 1;
                }
                return true;
            default:
                return false;
        }
    }

    // Letters without a meaning stand for themselves; other characters are taken literally.
    void identityEscape(QChar c) {
        if (c.unicode() >= 0x80) {
            pos_ += 1;  // the character (maybe a surrogate pair) is copied by the caller's loop
        } else if (isAsciiLetter(c) || isDigit(c)) {
            out_ += c;
            pos_ += 2;
        } else {
            out_ += u'\\';
            out_ += c;
            pos_ += 2;
        }
    }

    bool escapeOutsideClass() {
        if (pos_ + 1 >= p_.size())
            return false;  // a trailing backslash
        const QChar c = p_[pos_ + 1];
        if (commonEscape(c))
            return true;
        switch (c.unicode()) {
            case u'b':
            case u'B':
                out_ += u'\\';
                out_ += c;
                pos_ += 2;
                return true;
            case u's':
                out_ += u'[';
                out_ += kSpaceItems;
                out_ += u']';
                pos_ += 2;
                return true;
            case u'S':
                out_ += u"[^";
                out_ += kSpaceItems;
                out_ += u']';
                pos_ += 2;
                return true;
            case u'k':
                if (hasNamedGroups_ && at(pos_ + 2) == u'<') {
                    return namedBackReference();
                }
                out_ += u'k';
                pos_ += 2;
                return true;
            default:
                break;
        }
        if (c == u'0' && !isDigit(at(pos_ + 2))) {
            out_ += u"\\x{0}";
            pos_ += 2;
            return true;
        }
        if (isDigit(c) && c != u'0') {
            qsizetype end = pos_ + 1;
            long long number = 0;
            while (end < p_.size() && isDigit(p_[end]) && number <= groupCount_) {
                number = number * 10 + (p_[end].unicode() - u'0');
                ++end;
            }
            if (number <= groupCount_) {
                backReference(int(number));
                pos_ = end;
                return true;
            }
        }
        if (isOctalDigit(c)) {
            octalEscape();
            return true;
        }
        identityEscape(c);
        return true;
    }

    // \k<name> at pos_. A name that no group has is left to PCRE2 as written, which refuses it.
    bool namedBackReference() {
        const qsizetype nameStart = pos_ + 3;
        const qsizetype nameEnd = p_.indexOf(u'>', nameStart);
        if (nameEnd < 0)
            return false;
        const QStringView name = p_.sliced(nameStart, nameEnd - nameStart);
        const auto group = std::find(groupNames_.cbegin(), groupNames_.cend(), name);
        if (name.isEmpty() || group == groupNames_.cend()) {
            out_ += u"\\k";
            pos_ += 2;
            return true;
        }
        backReference(int(group - groupNames_.cbegin()) + 1);
        pos_ = nameEnd + 1;
        return true;
    }

    bool escapeInsideClass() {
        if (pos_ + 1 >= p_.size())
            return false;
        const QChar c = p_[pos_ + 1];
        // Annex B: inside a class, \c also takes a digit or "_" as control character (code % 32).
        if (c == u'c' && (isDigit(at(pos_ + 2)) || at(pos_ + 2) == u'_')) {
            out_ += codePointEscape(char32_t(at(pos_ + 2).unicode() % 32));
            pos_ += 3;
            return true;
        }
        if (commonEscape(c))
            return true;
        switch (c.unicode()) {
            case u'b':
                out_ += u"\\x{8}";
                pos_ += 2;
                return true;
            case u's':
                out_ += kSpaceItems;
                pos_ += 2;
                return true;
            case u'S':
                classHasNonSpace_ = true;  // added when the class is closed
                pos_ += 2;
                return true;
            case u'-':
                out_ += u"\\-";
                pos_ += 2;
                return true;
            default:
                break;
        }
        if (isOctalDigit(c)) {
            octalEscape();
            return true;
        }
        identityEscape(c);
        return true;
    }

    static bool isClassEscapeLetter(QChar c) {
        return c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S';
    }

    bool characterClass() {
        ++pos_;
        const bool negated = at(pos_) == u'^';
        if (negated)
            ++pos_;
        if (at(pos_) == u']') {
            ++pos_;
            out_ += negated ? QStringView(u"(?s:.)") : QStringView(u"(?!)");
            return true;
        }
        QString outside = std::exchange(out_, QString());
        classHasNonSpace_ = false;
        bool closed = false;
        bool afterClassEscape = false;
        while (pos_ < p_.size() && !closed) {
            const QChar c = p_[pos_];
            const bool classEscape = c == u'\\' && isClassEscapeLetter(at(pos_ + 1));
            if (c == u']') {
                closed = true;
                ++pos_;
            } else if (c == u'-' &&
                       (afterClassEscape || (at(pos_ + 1) == u'\\' && isClassEscapeLetter(at(pos_ + 2))))) {
                out_ += u"\\-";  // next to \d, \s, ... a hyphen is itself, never a range
                ++pos_;
            } else if (c == u'\\') {
                if (!escapeInsideClass())
                    return false;
            } else if (c == u'[' || c == u':' || c == u'.' || c == u'=' || c == u'^') {
                // Never read as PCRE2's [:alpha:], [.ch.] or [=ch=], nor "^" as negation where the items
                // start a class of their own (next to \S).
                out_ += u'\\';
                out_ += c;
                ++pos_;
            } else {
                out_ += c;
                ++pos_;
            }
            afterClassEscape = classEscape;
        }
        if (!closed)
            return false;
        const QString items = std::exchange(out_, std::move(outside));
        if (!classHasNonSpace_) {
            out_ += negated ? u"[^" : u"[";
            out_ += items;
            out_ += u']';
        } else if (items.isEmpty()) {
            out_ += negated ? u"[" : u"[^";
            out_ += kSpaceItems;
            out_ += u']';
        } else if (!negated) {  // the items, or any character but white space
            out_ += QStringView(u"(?:[");
            out_ += items;
            out_ += QStringView(u"]|[^");
            out_ += kSpaceItems;
            out_ += QStringView(u"])");
        } else {  // white space that is not one of the items
            out_ += QStringView(u"(?:(?![");
            out_ += items;
            out_ += QStringView(u"])[");
            out_ += kSpaceItems;
            out_ += QStringView(u"])");
        }
        return true;
    }

    struct OpenGroup {
        int number = 0;  // of a capturing group; 0 for any other
        bool lookbehind = false;
    };

    QStringView p_;
    bool multiline_;
    qsizetype pos_ = 0;
    int groupCount_ = 0;
    std::vector<QString> groupNames_;  // per capturing group; empty for an unnamed one
    bool hasNamedGroups_ = false;
    std::vector<OpenGroup> openGroups_;  // the groups open at pos_, innermost last
    int groupsOpened_ = 0;
    std::vector<bool> groupClosed_;  // per capturing group opened so far
    int lookbehindDepth_ = 0;
    bool classHasNonSpace_ = false;  // the class being read holds \S
    QString out_;
};

}  // namespace

std::optional<QString> ecmaScriptToPcre2(QStringView pattern, bool multiline) {
    return Translator(pattern, multiline).run();
}

}  // namespace qg::regex
