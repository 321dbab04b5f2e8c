/*
 * Turns result rows into text the user takes out: tab-separated lines or bare domains for the
 * clipboard, and CSV bytes for a file. oneCell keeps each row on one line in the tab forms, and
 * csvCell quotes what CSV needs quoted.
 */
#include "scanner/result_export.h"

namespace qg::scanner {

namespace {

// Takes its argument by value and edits that copy in place, so "a\tb" comes back as "a b".
QString oneCell(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

// A cell 1,2 becomes "1,2" and a"b becomes "a""b"; text with none of the four characters is
// returned unchanged.
QString csvCell(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QString rowsAsTabText(const QList<ScanRow>& rows) {
    QString text;
    for (const ScanRow& row : rows) {
        text += QString::number(row.line) + u'\t' + oneCell(row.domain) + u'\t' + oneCell(row.answer) + u'\n';
    }
    return text;
}

QString rowsAsDomains(const QList<ScanRow>& rows) {
    QString text;
    for (const ScanRow& row : rows) {
        text += oneCell(row.domain) + u'\n';
    }
    return text;
}

QByteArray rowsAsCsv(const QList<ScanRow>& rows) {
    QString text = QStringLiteral("编号,域名,是否被注册,说明\r\n");
    for (const ScanRow& row : rows) {
        text += QString::number(row.line) + u',' + csvCell(row.domain) + u',' + csvCell(row.answer) + u',' +
                csvCell(row.note) + QLatin1String("\r\n");
    }
    // The three bytes are the UTF-8 byte-order mark, put before the encoded text rather than into
    // the QString.
    return "\xEF\xBB\xBF" + text.toUtf8();
}

}  // namespace qg::scanner
