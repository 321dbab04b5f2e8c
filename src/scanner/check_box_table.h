#pragma once

#include <QList>
#include <QStringList>

class QCheckBox;

// The window's 92 check boxes by slot number (see slot_table.h). Generation, the select-all and cancel
// buttons and the scan reach the boxes only through it and read a box's caption as its value.
namespace qg::scanner {

class CheckBoxTable {
public:
    CheckBoxTable();

    void setBox(int slot, QCheckBox* box);
    QCheckBox* box(int slot) const;

    // Ticks or unticks every box of the slots first … last, in slot order.
    void setTicked(int first, int last, bool ticked);
    // The captions of the ticked boxes among first … last, in slot order.
    QStringList tickedCaptions(int first, int last) const;
    // The lengths whose length box is ticked, in increasing order.
    QList<int> tickedLengths() const;

private:
    QList<QCheckBox*> boxes_;
};

}  // namespace qg::scanner
