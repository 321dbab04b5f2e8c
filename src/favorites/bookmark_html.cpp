#include "favorites/bookmark_html.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

namespace qg::favorites {

namespace {

QString decodeFileText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder gb18030("GB18030");
    return gb18030.isValid() ? QString(gb18030(bytes)) : text;
}

QString decodeEntities(const QString& text) {
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), u'&'},   {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},    {QStringLiteral("quot"), u'"'},
        {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text.at(i) == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (end < 0 || end - i > 10) {
            out += text.at(i);
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t character = code;
                out += QString::fromUcs4(&character, 1);
                i = end;
                continue;
            }
        } else if (const auto found = named.constFind(name.toLower()); found != named.cend()) {
            out += *found;
            i = end;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// Text of an element as a title: a line break with the indentation around it (a title wrapped in the
// file) as one space, tabs as spaces, the file's spaces at the ends trimmed, then entities decoded: what
// the file spells as a reference is part of the title. Runs of spaces within a line are kept.
QString elementText(const QString& raw) {
    static const QRegularExpression wrap(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t\\r\\n]*"));
    QString text = raw;
    text.replace(wrap, QStringLiteral(" "));
    text.replace(u'\t', u' ');
    return decodeEntities(text.trimmed());
}

struct Tag {
    QString name;  // lower case
    bool closing = false;
    QHash<QString, QString> attributes;  // lower-case names, raw values
};

// The tag whose text runs from just after "<" up to (not including) its ">".
Tag parseTag(QStringView inside) {
    Tag tag;
    qsizetype i = 0;
    if (i < inside.size() && inside.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    const auto isNameEnd = [](QChar c) { return c.isSpace() || c == u'/' || c == u'=' || c == u'>'; };
    const qsizetype nameStart = i;
    while (i < inside.size() && !isNameEnd(inside.at(i))) {
        ++i;
    }
    tag.name = inside.mid(nameStart, i - nameStart).toString().toLower();
    while (i < inside.size()) {
        while (i < inside.size() && (inside.at(i).isSpace() || inside.at(i) == u'/')) {
            ++i;
        }
        const qsizetype attributeStart = i;
        while (i < inside.size() && !isNameEnd(inside.at(i))) {
            ++i;
        }
        const QString attribute = inside.mid(attributeStart, i - attributeStart).toString().toLower();
        if (attribute.isEmpty()) {
            ++i;  // a stray "=": step over it
            continue;
        }
        while (i < inside.size() && inside.at(i).isSpace()) {
            ++i;
        }
        QString value;
        if (i < inside.size() && inside.at(i) == u'=') {
            ++i;
            while (i < inside.size() && inside.at(i).isSpace()) {
                ++i;
            }
            if (i < inside.size() && (inside.at(i) == u'"' || inside.at(i) == u'\'')) {
                const QChar quote = inside.at(i);
                const qsizetype close = inside.indexOf(quote, i + 1);
                const qsizetype end = close < 0 ? inside.size() : close;
                value = inside.mid(i + 1, end - i - 1).toString();
                i = end + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < inside.size() && !inside.at(i).isSpace()) {
                    ++i;
                }
                value = inside.mid(valueStart, i - valueStart).toString();
            }
        }
        tag.attributes.insert(attribute, value);
    }
    return tag;
}

// The end of the tag that starts at text[start] == '<': its ">" outside quoted values, or -1. A quoted
// value ends on its own line: a quote that does not close there is a stray one (damaged is set), and the
// tag ends at its first ">" after it instead of swallowing the rest of the file.
qsizetype tagEnd(const QString& text, qsizetype start, bool& damaged) {
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            // Only a quote that opens a value counts: a stray apostrophe in a name does not.
            if (i > start + 1 && text.at(i - 1) == u'=') {
                qsizetype close = i + 1;
                while (close < text.size() && text.at(close) != c && text.at(close) != u'\n') {
                    ++close;
                }
                if (close < text.size() && text.at(close) == c) {
                    i = close;
                } else {
                    damaged = true;
                }
            }
        } else if (c == u'>') {
            return i;
        }
    }
    return -1;
}

// One <DL> list being read: the folder it belongs to (none for the top list or a list without heading).
struct OpenList {
    std::optional<QString> folder;
    bool holdsSomething = false;
};

class Reader {
public:
    BookmarkFile read(const QString& text) {
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(u'<', i);
            if (open < 0) {
                capture(QStringView(text).mid(i));
                break;
            }
            capture(QStringView(text).mid(i, open - i));
            if (QStringView(text).mid(open, 4) == u"<!--") {
                const qsizetype close = text.indexOf(QStringLiteral("-->"), open + 4);
                if (close < 0) {
                    file_.cutOffAtLine = lineOf(text, open);
                    break;
                }
                i = close + 3;
                continue;
            }
            bool damaged = false;
            const qsizetype close = tagEnd(text, open, damaged);
            if (close < 0) {
                file_.cutOffAtLine = lineOf(text, open);
                break;  // a cut-off file: what was read so far stands
            }
            if (damaged) {
                file_.damagedTagLines.append(lineOf(text, open));
            }
            onTag(parseTag(QStringView(text).mid(open + 1, close - open - 1)));
            i = close + 1;
        }
        return std::move(file_);
    }

private:
    enum class Capture { None, Link, Folder, Heading };

    // The 1-based line of text[at]; asked in increasing order of at.
    qsizetype lineOf(const QString& text, qsizetype at) {
        line_ += QStringView(text).mid(counted_, at - counted_).count(u'\n');
        counted_ = at;
        return line_;
    }

    void capture(QStringView piece) {
        if (capture_ != Capture::None) {
            captured_ += piece;
        }
    }

    void startCapture(Capture what) {
        capture_ = what;
        captured_.clear();
    }

    void onTag(const Tag& tag) {
        if (tag.name == u"a") {
            if (!tag.closing) {
                startCapture(Capture::Link);
                address_ = decodeEntities(tag.attributes.value(QStringLiteral("href"))).trimmed();
            } else if (capture_ == Capture::Link) {
                addLink();
            }
        } else if (tag.name == u"h3") {
            if (!tag.closing) {
                startCapture(Capture::Folder);
            } else if (capture_ == Capture::Folder) {
                pendingFolder_ = elementText(captured_);
                capture_ = Capture::None;
            }
        } else if (tag.name == u"h1") {
            if (!tag.closing) {
                startCapture(Capture::Heading);
            } else if (capture_ == Capture::Heading) {
                file_.title = elementText(captured_);
                capture_ = Capture::None;
            }
        } else if (tag.name == u"dl") {
            if (capture_ == Capture::Link) {
                addLink();
            }
            capture_ = Capture::None;
            tag.closing ? closeList() : openList();
        } else if (tag.name == u"dt" || tag.name == u"dd" || tag.name == u"hr") {
            // An unclosed <A> ends at the next entry, as browsers read it.
            if (capture_ == Capture::Link) {
                addLink();
            }
            capture_ = Capture::None;
        }
    }

    void addLink() {
        capture_ = Capture::None;
        const QString title = elementText(captured_);
        if (!lists_.isEmpty()) {
            lists_.last().holdsSomething = true;
        }
        file_.links.append({innermostFolder(), title, address_});
    }

    QString innermostFolder() const {
        for (auto list = lists_.crbegin(); list != lists_.crend(); ++list) {
            if (list->folder) {
                return *list->folder;
            }
        }
        return {};
    }

    void openList() {
        if (!lists_.isEmpty()) {
            lists_.last().holdsSomething = true;
        }
        lists_.append({std::exchange(pendingFolder_, std::nullopt), false});
    }

    void closeList() {
        if (lists_.isEmpty()) {
            return;
        }
        const OpenList list = lists_.takeLast();
        if (list.folder && !list.holdsSomething) {
            file_.emptyFolders.append(*list.folder);
        }
    }

    BookmarkFile file_;
    QList<OpenList> lists_;
    std::optional<QString> pendingFolder_;
    Capture capture_ = Capture::None;
    QString captured_;
    QString address_;
    qsizetype line_ = 1;
    qsizetype counted_ = 0;
};

// Markup characters as entities; what a reader would take for the file's layout (tabs, line breaks,
// spaces at the ends) and the spaces that look like it, as character references.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == u' ') {
        --end;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
            case u'&':
                out += QStringLiteral("&amp;");
                break;
            case u'<':
                out += QStringLiteral("&lt;");
                break;
            case u'>':
                out += QStringLiteral("&gt;");
                break;
            case u'"':
                out += QStringLiteral("&quot;");
                break;
            case u'\t':
            case u'\n':
            case u'\r':
            case 0x00A0:
            case 0x3000:
                out += QStringLiteral("&#%1;").arg(c.unicode());
                break;
            case u' ':
                out += i < begin || i >= end ? QStringLiteral("&#32;") : QStringLiteral(" ");
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

BookmarkFile readBookmarkHtml(const QByteArray& bytes) {
    return Reader().read(decodeFileText(bytes));
}

QByteArray writeBookmarkHtml(const QString& title, const QList<BookmarkFolder>& folders) {
    QString out = QStringLiteral(
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n");
    out += QStringLiteral("<TITLE>%1</TITLE>\n<H1>%1</H1>\n<DL><p>\n").arg(escaped(title));
    for (const BookmarkFolder& folder : folders) {
        out += QStringLiteral("    <DT><H3>%1</H3>\n    <DL><p>\n").arg(escaped(folder.name));
        for (const BookmarkLink& link : folder.links) {
            out += QStringLiteral("        <DT><A HREF=\"%1\">%2</A>\n")
                       .arg(escaped(link.address), escaped(link.title));
        }
        out += QStringLiteral("    </DL><p>\n");
    }
    out += QStringLiteral("</DL><p>\n");
    return out.toUtf8();
}

}  // namespace qg::favorites
