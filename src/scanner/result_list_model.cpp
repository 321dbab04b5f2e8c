/*
 * Shows the scan's rows as a flat three-column table for a Qt view, read from rows_. addRows
 * appends with insert notifications, so views add the new rows without reloading, and clear resets
 * the whole model.
 */
#include "scanner/result_list_model.h"

namespace qg::scanner {

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a row asking for children, and this table has none, so only the root
    // reports rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Only the display and tooltip roles are served, and an out-of-range row yields an empty
    // value.
    if (!index.isValid() || index.row() >= rows_.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const ScanRow& row = rows_.at(index.row());
    // A name without answer says why in its tooltip.
    if (role == Qt::ToolTipRole && !row.note.isEmpty()) {
        return row.note;
    }
    // A tooltip for a row without a note falls through to here and shows the cell's own text.
    switch (index.column()) {
        case 0:
            return QString::number(row.line);
        case 1:
            return row.domain;
        case 2:
            return row.answer;
        default:
            return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case 0:
            return QStringLiteral("编号");
        case 1:
            return QStringLiteral("域名");
        case 2:
            return QStringLiteral("是否被注册");
        default:
            return {};
    }
}

void ResultListModel::addRows(const QList<ScanRow>& rows) {
    // An empty list returns early because an insert range whose last row is below its first is
    // invalid. Example: with 5 rows held, adding 3 announces rows 5 to 7.
    if (rows.isEmpty()) {
        return;
    }
    const int position = static_cast<int>(rows_.size());
    beginInsertRows({}, position, position + static_cast<int>(rows.size()) - 1);
    rows_.append(rows);
    endInsertRows();
}

void ResultListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

}  // namespace qg::scanner
