#pragma once

#include <QStyledItemDelegate>

namespace qg::favorites {

// In-place editing of a category's name. The edited text is never written into the tree: it is handed to
// the pane, which asks, renames in the store and rebuilds the tree, so a refused or failed rename leaves
// the node showing its old name.
class CategoryLabelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void labelEdited(const QString& oldName, const QString& label);
};

}  // namespace qg::favorites
