#pragma once

#include <QRect>
#include <QString>

// The 92 check boxes of the scanner window in slot order. The slot order, not the screen order, decides the
// order of the characters in the character set and of the top-level-domain parameters in a query.
namespace qg::scanner {

inline constexpr int kSlotCount = 92;
inline constexpr int kFirstCharacterSlot = 1;  // "0" … "9", "a" … "z", "-"
inline constexpr int kLastCharacterSlot = 37;
inline constexpr int kFirstTldSlot = 38;  // com, net, biz, …
inline constexpr int kLastTldSlot = 86;
inline constexpr int kFirstLengthSlot = 87;  // "1位" … "6位": slot 86 + L stands for length L
inline constexpr int kLastLengthSlot = 92;
inline constexpr int kMaxNameLength = 6;

struct SlotBox {
    QString caption;
    QRect geometry;  // in the window's client area
};

// The box of a slot, 1 ≤ slot ≤ kSlotCount.
const SlotBox& slotBox(int slot);

// The slot that stands for length L (1 … 6).
constexpr int lengthSlot(int length) {
    return kFirstLengthSlot - 1 + length;
}

}  // namespace qg::scanner
