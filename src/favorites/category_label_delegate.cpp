/*
 * Forwards an in-place category rename as a signal instead of writing it into the model.
 */
#include "favorites/category_label_delegate.h"

#include <QLineEdit>

namespace qg::favorites {

void CategoryLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                         const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The old name comes from the index's display data; the model is left untouched.
        emit const_cast<CategoryLabelDelegate*>(this)->labelEdited(index.data().toString(), line->text());
    }
}

}  // namespace qg::favorites
