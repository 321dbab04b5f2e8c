#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "scanner/scan_runner.h"

// The rows of the result list: "编号" (the line number), "域名", "是否被注册".
namespace qg::scanner {

class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Adds rows at the end.
    void addRow(const ScanRow& row) { addRows({row}); }
    void addRows(const QList<ScanRow>& rows);
    void clear();
    const ScanRow& row(int index) const { return rows_.at(index); }
    const QList<ScanRow>& rows() const { return rows_; }

private:
    QList<ScanRow> rows_;
};

}  // namespace qg::scanner
