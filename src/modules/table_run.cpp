/*
 * Works out the data and result file paths, puts a row's values into {{column}} marks, checks a
 * module before a table run and writes the result file. One shared markPattern serves
 * markedColumns and withRowValues, and through them stepsForRow and tableRunProblem, so every part
 * agrees on what a mark is.
 */
#include "modules/table_run.h"

#include <QDir>
#include <QRegularExpression>

namespace qg::modules {

namespace {

const QString kFill = QStringLiteral("填写");
const QString kClick = QStringLiteral("点击");
const QString kSelect = QStringLiteral("选择");

const QRegularExpression& markPattern() {
    // A mark is {{, then text without braces, then }}; a brace inside breaks the mark.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
    return pattern;
}

// Only 填写 and 选择 values get row values; a 点击 value stays as written.
bool takesValue(const ModuleStep& step) {
    return step.operation == kFill || step.operation == kSelect;
}

}  // namespace

QString dataTablePath(const QString& folder, const QString& moduleName) {
    return QDir(folder).filePath(moduleName + QStringLiteral(".csv"));
}

QString resultTablePath(const QString& folder, const QString& moduleName) {
    return QDir(folder).filePath(moduleName + QStringLiteral(".result.csv"));
}

QStringList markedColumns(const QString& value) {
    QStringList names;
    QRegularExpressionMatchIterator marks = markPattern().globalMatch(value);
    while (marks.hasNext()) {
        names.append(marks.next().captured(1).trimmed());
    }
    return names;
}

QString withRowValues(const QString& value, const DataTable& table, const QStringList& row) {
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator marks = markPattern().globalMatch(value);
    while (marks.hasNext()) {
        const QRegularExpressionMatch mark = marks.next();
        // Text between marks is copied unchanged: "Hi {{名}}!" with 名 as column 0 and row ["Li"]
        // gives "Hi Li!". A column past the row's end gives empty text through QStringList::value.
        const qsizetype column = table.columnIndex(mark.captured(1).trimmed());
        result += value.mid(done, mark.capturedStart() - done);
        result += column >= 0 ? row.value(column) : mark.captured(0);
        done = mark.capturedEnd();
    }
    return result + value.mid(done);
}

QList<ModuleStep> stepsForRow(const QList<ModuleStep>& steps, const DataTable& table,
                              const QStringList& row) {
    QList<ModuleStep> filled = steps;
    for (ModuleStep& step : filled) {
        if (takesValue(step)) {
            step.value = withRowValues(step.value, table, row);
        }
    }
    return filled;
}

QString tableRunProblem(const QList<ModuleStep>& steps, const DataTable& table) {
    bool acts = false;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const ModuleStep& step = steps.at(i);
        // A module whose steps all have other operations counts as doing nothing.
        acts = acts || takesValue(step) || step.operation == kClick;
        if (!takesValue(step)) {
            continue;
        }
        for (const QString& name : markedColumns(step.value)) {
            if (table.columnIndex(name) < 0) {
                // Only the first bad mark is reported, with steps numbered from 1.
                return QStringLiteral("第%1步的值引用了数据表中没有的列“%2”").arg(i + 1).arg(name);
            }
        }
    }
    if (!acts) {
        return QStringLiteral("模块没有可执行的步骤");
    }
    return {};
}

QByteArray resultTableBytes(const DataTable& table, const QList<RowOutcome>& outcomes) {
    QString text =
        csvRecord(QStringList{QStringLiteral("行号"), QStringLiteral("结果"), QStringLiteral("原因")} +
                  table.columns) +
        QStringLiteral("\r\n");
    for (const RowOutcome& outcome : outcomes) {
        QStringList fields{QString::number(outcome.row),
                           outcome.succeeded ? QStringLiteral("成功") : QStringLiteral("失败"),
                           outcome.reason};
        // outcome.row is 1-based, so row 1 reads rows[0]; a row out of range adds no values.
        fields += table.rows.value(outcome.row - 1);
        text += csvRecord(fields) + QStringLiteral("\r\n");
    }
    // EF BB BF is the UTF-8 byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace qg::modules
