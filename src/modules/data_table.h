#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The data table of a fully automatic run: a CSV file beside the module, its first row the column names.
namespace qg::modules {

struct DataTable {
    QStringList columns;
    QList<QStringList> rows;  // each as long as columns (missing values are empty)

    // The column's index; -1 when the table has no such column.
    qsizetype columnIndex(const QString& name) const { return columns.indexOf(name); }
};

// The text of a table file: UTF-8 with or without byte-order mark; bytes that are no UTF-8 are read as
// GBK (GB18030), the encoding of spreadsheets saved on Chinese systems.
QString decodeTableText(const QByteArray& bytes);

struct TableParse {
    std::optional<DataTable> table;
    QString error;  // why there is no table, for the user
};

// Reads CSV text: fields separated by commas, records by CR LF, LF or CR; a field in double quotes may
// hold commas, line breaks and doubled quotes. Column names are trimmed; blank lines are skipped. A
// record with more values than there are columns, a quote left open, a repeated column name or a table
// without columns is refused with the line it was found on.
TableParse parseDataTable(const QString& text);

// One CSV record (without line break): fields holding a comma, quote, line break or leading or trailing
// space go in double quotes, their quotes doubled.
QString csvRecord(const QStringList& fields);

}  // namespace qg::modules
