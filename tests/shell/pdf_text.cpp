/*
 * Pulls the page text and page sizes out of a PDF for printing tests by pattern matching, not by
 * full parsing. readObjects cuts the file into numbered objects, each with its dictionary and its
 * stream bytes, inflated when needed. readCMap turns a font's ToUnicode stream into a table from
 * two-byte codes to text. readPdfText first links each font resource name to such a table and
 * reads each page's MediaBox. It then walks every stream that selects a font with Tf and decodes
 * its hex strings through the font selected last.
 */
#include "pdf_text.h"

#include <zlib.h>

#include <QHash>
#include <QRegularExpression>

namespace qg::testing {

namespace {

// One object body: its dictionary text and, for stream objects, the stream bytes, inflated when
// the dictionary names FlateDecode.
struct PdfObject {
    QByteArray dictionary;
    QByteArray stream;  // decoded
};

// Inflates in 64 KiB chunks and appends what each pass produced. The loop runs only while inflate
// reports Z_OK, so it stops on Z_STREAM_END or on any error and returns the output gathered so
// far. A failed init gives an empty array.
QByteArray inflate(const QByteArray& data) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return {};
    }
    // zlib's input pointer is non-const, but inflate only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        status = ::inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - zs.avail_out));
    }
    inflateEnd(&zs);
    return out;
}

QHash<int, PdfObject> readObjects(const QByteArray& pdf) {
    QHash<int, PdfObject> objects;
    // Only generation-zero headers match; each body runs from the end of its header to the next
    // endobj.
    static const QRegularExpression header(QStringLiteral("(\\d+) 0 obj"));
    // Latin-1 maps each byte to one character, so offsets found in this string are also byte
    // offsets into pdf.
    const QString latin = QString::fromLatin1(pdf);
    auto match = header.globalMatch(latin);
    while (match.hasNext()) {
        const auto found = match.next();
        const qsizetype start = found.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", start);
        // A header with no endobj after it ends the scan, dropping that object and any later ones.
        if (end < 0) {
            break;
        }
        const QByteArray body = pdf.mid(start, end - start);
        PdfObject object;
        const qsizetype streamAt = body.indexOf("stream");
        // A body counts as a stream object only when a << comes before the word stream; otherwise
        // the whole body is its dictionary.
        if (streamAt >= 0 && body.mid(0, streamAt).contains("<<")) {
            object.dictionary = body.left(streamAt);
            // Skips the six letters of stream and the line end after them, CRLF or LF, so the data
            // starts at its first byte.
            qsizetype data = streamAt + 6;
            if (body.mid(data, 2) == "\r\n") {
                data += 2;
            } else if (body.at(data) == '\n') {
                data += 1;
            }
            // The data ends at the last endstream in the body.
            const qsizetype dataEnd = body.lastIndexOf("endstream");
            QByteArray raw = body.mid(data, dataEnd - data);
            object.stream = object.dictionary.contains("/FlateDecode") ? inflate(raw) : raw;
        } else {
            object.dictionary = body;
        }
        // A later object with the same number replaces an earlier one in the table.
        objects.insert(found.captured(1).toInt(), object);
    }
    return objects;
}

// Code (two bytes) -> text, from bfchar and bfrange entries.
QHash<uint, QString> readCMap(const QByteArray& cmap) {
    QHash<uint, QString> map;
    const QString text = QString::fromLatin1(cmap);
    // Each group of four hex digits becomes one UTF-16 unit, and a shorter tail is ignored:
    // <00410042> gives AB, <004> gives nothing.
    auto hexText = [](const QString& hex) {
        QString result;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
            result.append(QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16))));
        }
        return result;
    };
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (auto block = chars.globalMatch(text); block.hasNext();) {
        const QString entries = block.next().captured(1);
        for (auto entry = pair.globalMatch(entries); entry.hasNext();) {
            const auto found = entry.next();
            // A bfchar entry maps one source code to its text; a later entry for the same code
            // replaces the earlier one.
            map.insert(found.captured(1).toUInt(nullptr, 16), hexText(found.captured(2)));
        }
    }
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (auto block = ranges.globalMatch(text); block.hasNext();) {
        const QString entries = block.next().captured(1);
        for (auto entry = range.globalMatch(entries); entry.hasNext();) {
            const auto found = entry.next();
            const uint first = found.captured(1).toUInt(nullptr, 16);
            const uint last = found.captured(2).toUInt(nullptr, 16);
            QString target = hexText(found.captured(3));
            // Codes first through last map to the target with its last unit raised by one per
            // code, so <0003> <0005> <0041> gives 3→A, 4→B, 5→C. At most 65536 codes are taken
            // from one range, and a range whose last is below its first adds nothing.
            for (uint code = first; code <= last && code - first < 65536; ++code) {
                map.insert(code, target);
                if (!target.isEmpty()) {
                    target.back() = QChar(static_cast<char16_t>(target.back().unicode() + 1));
                }
            }
        }
    }
    return map;
}

}  // namespace

PdfText readPdfText(const QByteArray& pdf) {
    PdfText result;
    const QHash<int, PdfObject> objects = readObjects(pdf);

    // Font resource names -> the ToUnicode map of the font object they name.
    QHash<QString, QHash<uint, QString>> fonts;
    static const QRegularExpression fontDictionary(QStringLiteral("/Font\\s*<<(.*?)>>"),
                                                   QRegularExpression::DotMatchesEverythingOption);
    // Each entry of a /Font << >> block names a resource and the number of the font object it
    // refers to.
    static const QRegularExpression fontEntry(QStringLiteral("/(\\S+?)\\s+(\\d+) 0 R"));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+) 0 R"));
    static const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s*\\]"));
    for (const PdfObject& object : objects) {
        const QString dictionary = QString::fromLatin1(object.dictionary);
        for (auto block = fontDictionary.globalMatch(dictionary); block.hasNext();) {
            const QString entries = block.next().captured(1);
            for (auto entry = fontEntry.globalMatch(entries); entry.hasNext();) {
                const auto found = entry.next();
                const PdfObject font = objects.value(found.captured(2).toInt());
                const auto map = toUnicode.match(QString::fromLatin1(font.dictionary));
                if (map.hasMatch()) {
                    // Fonts without a ToUnicode reference get no table, so their codes later show
                    // as nothing. The table is keyed by resource name alone, so a later font with
                    // the same name replaces an earlier one.
                    fonts.insert(found.captured(1), readCMap(objects.value(map.captured(1).toInt()).stream));
                }
            }
        }
        // The /Pages check excludes the page tree node, whose /Type /Pages also contains the text
        // /Type /Page.
        if (dictionary.contains(QStringLiteral("/Type /Page")) &&
            !dictionary.contains(QStringLiteral("/Pages"))) {
            const auto box = mediaBox.match(dictionary);
            if (box.hasMatch()) {
                // Size is the upper-right corner minus the lower-left, so [0 0 595 842] gives 595
                // by 842 points.
                result.pageSizes.append(QSizeF(box.captured(3).toDouble() - box.captured(1).toDouble(),
                                               box.captured(4).toDouble() - box.captured(2).toDouble()));
            }
        }
    }

    // Text shown in the content streams: "/Name size Tf" picks the font, hex strings carry two-byte codes.
    static const QRegularExpression token(QStringLiteral("/(\\S+)\\s+[-0-9.]+\\s+Tf|<([0-9A-Fa-f]*)>"));
    for (const PdfObject& object : objects) {
        // Only streams containing Tf are read as content; the others are skipped.
        if (object.stream.isEmpty() || !object.stream.contains("Tf")) {
            continue;
        }
        const QString content = QString::fromLatin1(object.stream);
        // Hex strings before any Tf, or after a Tf naming a font without a table, use this empty
        // map and add nothing.
        QHash<uint, QString> font;
        for (auto found = token.globalMatch(content); found.hasNext();) {
            const auto match = found.next();
            if (!match.captured(1).isEmpty()) {
                // A Tf match switches the current font, and the hex strings after it are read
                // through that font.
                font = fonts.value(match.captured(1));
                continue;
            }
            const QString hex = match.captured(2);
            // Reads four hex digits per code: <00030004> gives codes 3 and 4, each looked up in
            // the current font's table. Any white space in the mapped text is dropped.
            for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
                const QString shown = font.value(hex.mid(i, 4).toUInt(nullptr, 16));
                for (const QChar c : shown) {
                    if (!c.isSpace()) {
                        result.text.append(c);
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace qg::testing
