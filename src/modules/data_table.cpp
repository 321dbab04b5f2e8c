/*
 * Turns the bytes of a table file into text, turns that text into a table of named columns, and
 * writes single CSV records back. splitRecords walks the text character by character and cuts it
 * into records, counting lines even inside quoted fields, so that parseDataTable can name the line
 * of any error. parseDataTable takes the first record as column names and pads the other records
 * to that width.
 */
#include "modules/data_table.h"

#include <QStringDecoder>

#include "common/gbk_text.h"

namespace qg::modules {

QString decodeTableText(const QByteArray& bytes) {
    static const QByteArray kUtf8Bom("\xEF\xBB\xBF");
    if (bytes.startsWith(kUtf8Bom)) {
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    }
    // Strict decoding: if any byte sequence is not valid UTF-8, the whole file is read as GBK
    // instead; plain ASCII passes as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return text::fromGbk(bytes);
}

namespace {

// Cuts CSV text into records of fields; the line a record starts on goes with it.
struct Record {
    QStringList fields;
    int line = 0;
};

struct RecordSplit {
    QList<Record> records;
    int openQuoteLine = 0;  // the line of a quote never closed; 0 when every quote was closed
};

RecordSplit splitRecords(const QString& text) {
    RecordSplit split;
    Record record;
    QString field;
    bool quoted = false;       // inside a quoted field
    bool fieldQuoted = false;  // the field began with a quote
    bool recordHasText = false;
    int line = 1;
    int quoteLine = 0;
    record.line = 1;
    auto endField = [&] {
        record.fields.append(field);
        field.clear();
        fieldQuoted = false;
    };
    auto endRecord = [&] {
        endField();
        // A blank line gives one empty unquoted field: no record.
        if (recordHasText) {
            split.records.append(record);
        }
        record = Record();
        recordHasText = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes stays in the field but still advances the line count;
                // CR LF counts once, at its LF.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))) {
                    ++line;
                }
                field.append(c);
            }
            continue;
        }
        // A quote opens a quoted field only as the field's first character; in ab"c the quote
        // stays text.
        if (c == u'"' && field.isEmpty() && !fieldQuoted) {
            quoted = true;
            fieldQuoted = true;
            recordHasText = true;
            quoteLine = line;
        } else if (c == u',') {
            endField();
            recordHasText = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one break, and so is a lone CR or LF.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            endRecord();
            ++line;
            record.line = line;
        } else {
            field.append(c);  // a quote inside an unquoted field, or after a closing one, is kept as text
            recordHasText = true;
        }
    }
    // parseDataTable reports the open quote before it looks at any record.
    if (quoted) {
        split.openQuoteLine = quoteLine;
        return split;
    }
    // A last record without a trailing line break is kept here; a trailing break has already ended
    // it, leaving nothing to add.
    if (recordHasText || !field.isEmpty()) {
        endRecord();
    }
    return split;
}

}  // namespace

TableParse parseDataTable(const QString& text) {
    const RecordSplit split = splitRecords(text);
    if (split.openQuoteLine != 0) {
        return {std::nullopt, QStringLiteral("数据表第%1行的双引号没有配对").arg(split.openQuoteLine)};
    }
    if (split.records.isEmpty()) {
        return {std::nullopt, QStringLiteral("数据表是空的：第一行应是列名")};
    }
    DataTable table;
    for (const QString& name : split.records.first().fields) {
        const QString trimmed = name.trimmed();
        // Only non-blank names are checked for repeats, so a header a,,b, with two blank names
        // passes.
        if (!trimmed.isEmpty() && table.columns.contains(trimmed)) {
            return {std::nullopt, QStringLiteral("数据表的列名“%1”出现了不止一次").arg(trimmed)};
        }
        table.columns.append(trimmed);
    }
    for (qsizetype r = 1; r < split.records.size(); ++r) {
        const Record& record = split.records.at(r);
        if (record.fields.size() > table.columns.size()) {
            return {std::nullopt,
                    QStringLiteral("数据表第%1行有%2个值，多于%3个列名（含逗号的值要放在双引号里）")
                        .arg(record.line)
                        .arg(record.fields.size())
                        .arg(table.columns.size())};
        }
        QStringList values = record.fields;
        // Short rows are padded: with columns a,b,c the record 1,2 becomes ["1","2",""].
        while (values.size() < table.columns.size()) {
            values.append(QString());
        }
        table.rows.append(values);
    }
    return {std::move(table), {}};
}

QString csvRecord(const QStringList& fields) {
    QStringList cells;
    for (const QString& field : fields) {
        // A field with a leading or trailing space is quoted, as is one holding a separator; say
        // "hi" becomes "say ""hi""".
        const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                           field.contains(u'\r') ||
                           (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
        if (quote) {
            QString escaped = field;
            escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            cells.append(u'"' + escaped + u'"');
        } else {
            cells.append(field);
        }
    }
    return cells.join(u',');
}

}  // namespace qg::modules
