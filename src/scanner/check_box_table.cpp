#include "scanner/check_box_table.h"

#include <QCheckBox>

#include "scanner/slot_table.h"

namespace qg::scanner {

CheckBoxTable::CheckBoxTable() : boxes_(kSlotCount, nullptr) {}

void CheckBoxTable::setBox(int slot, QCheckBox* box) {
    boxes_[slot - 1] = box;
}

QCheckBox* CheckBoxTable::box(int slot) const {
    return boxes_.at(slot - 1);
}

void CheckBoxTable::setTicked(int first, int last, bool ticked) {
    for (int slot = first; slot <= last; ++slot) {
        box(slot)->setChecked(ticked);
    }
}

QStringList CheckBoxTable::tickedCaptions(int first, int last) const {
    QStringList captions;
    for (int slot = first; slot <= last; ++slot) {
        if (box(slot)->isChecked()) {
            captions.append(box(slot)->text());
        }
    }
    return captions;
}

QList<int> CheckBoxTable::tickedLengths() const {
    QList<int> lengths;
    for (int length = 1; length <= kMaxNameLength; ++length) {
        if (box(lengthSlot(length))->isChecked()) {
            lengths.append(length);
        }
    }
    return lengths;
}

}  // namespace qg::scanner
