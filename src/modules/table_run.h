#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "modules/data_table.h"
#include "modules/form_module.h"

// A fully automatic run of a module over the rows of its data table: the steps with each row's values
// put in for the {{column}} marks of their values, and the outcome of each row for the result file.
namespace qg::modules {

// Module/<name>.csv and Module/<name>.result.csv in folder.
QString dataTablePath(const QString& folder, const QString& moduleName);
QString resultTablePath(const QString& folder, const QString& moduleName);

// The column names that value marks as {{name}} (trimmed), in order of appearance.
QStringList markedColumns(const QString& value);

// value with every {{name}} replaced by the row's value of that column; a mark of a column the table lacks
// stays as it is.
QString withRowValues(const QString& value, const DataTable& table, const QStringList& row);

// The steps of one row: the values of 填写 and 选择 steps with the row's values put in.
QList<ModuleStep> stepsForRow(const QList<ModuleStep>& steps, const DataTable& table, const QStringList& row);

// Why the module cannot run over the table, for the user: a step value marks a column the table lacks, or
// the module has no step that does anything. Empty when it can run.
QString tableRunProblem(const QList<ModuleStep>& steps, const DataTable& table);

// The outcome of one row of a run.
struct RowOutcome {
    int row = 0;  // 1-based, the first row after the column names being 1
    bool succeeded = false;
    QString reason;  // why it failed; empty for a success
};

// The result file's text: 行号, 结果 (成功 or 失败), 原因, then the row's values under the table's columns;
// UTF-8 with a byte-order mark, so that spreadsheets read the Chinese texts right.
QByteArray resultTableBytes(const DataTable& table, const QList<RowOutcome>& outcomes);

}  // namespace qg::modules
