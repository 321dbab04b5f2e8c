#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "scanner/scan_runner.h"

// The result rows as the user takes them out: to the clipboard and to a CSV file.
namespace qg::scanner {

// One line per row: number, domain, answer, separated by tabs; lines end in "\n". A tab or line break
// inside a text becomes a space, so that every row stays one line of three cells.
QString rowsAsTabText(const QList<ScanRow>& rows);

// The domain column, one per line, each line ending in "\n".
QString rowsAsDomains(const QList<ScanRow>& rows);

// A CSV file that spreadsheets open with Chinese intact: UTF-8 with a byte-order mark, a header line
// "编号,域名,是否被注册,说明", lines ending in CR LF, a cell quoted when it holds a comma, a quote or a line
// break (quotes doubled).
QByteArray rowsAsCsv(const QList<ScanRow>& rows);

}  // namespace qg::scanner
