/*
 * Builds the table of the scanner window's 92 check boxes once and hands out one box by its slot
 * number. Characters come first, placed by arithmetic on a five-column grid. The top-level domains
 * follow from a fixed placement list, then the length boxes. slotBox indexes this append order, so
 * inserting anywhere shifts every later slot.
 */
#include "scanner/slot_table.h"

#include <QList>

namespace qg::scanner {

namespace {

struct TldPlace {
    const char* caption;
    int x;
    int y;
    int width;
};

// Top-level domains in slot order with their places on the window's grid.
constexpr TldPlace kTldPlaces[] = {
    {"com", 201, 12, 45},     {"net", 246, 12, 45},     {"biz", 336, 12, 45},   {"org", 291, 12, 45},
    {"cn", 516, 12, 45},      {"mobi", 471, 12, 45},    {"name", 426, 12, 45},  {"info", 381, 12, 45},
    {"sh", 516, 32, 45},      {"tv", 471, 32, 45},      {"tw", 426, 32, 45},    {"sc", 381, 32, 45},
    {"am", 336, 32, 45},      {"fm", 291, 32, 45},      {"cc", 246, 32, 45},    {"la", 201, 32, 45},
    {"be", 516, 72, 45},      {"at", 471, 72, 45},      {"ag", 426, 72, 45},    {"sg", 381, 72, 45},
    {"mn", 336, 72, 45},      {"ws", 291, 72, 45},      {"gs", 246, 72, 45},    {"im", 201, 72, 45},
    {"bz", 516, 52, 45},      {"vc", 471, 52, 45},      {"nu", 426, 52, 45},    {"us", 381, 52, 45},
    {"jp", 336, 52, 45},      {"in", 291, 52, 45},      {"ac", 246, 52, 45},    {"io", 201, 52, 45},
    {"net.cn", 201, 132, 77}, {"com.cn", 471, 112, 63}, {"asia", 426, 112, 45}, {"tl", 381, 112, 45},
    {"cx", 336, 112, 45},     {"gd", 291, 112, 45},     {"vg", 246, 112, 45},   {"pl", 201, 112, 45},
    {"tm", 516, 92, 45},      {"tk", 471, 92, 45},      {"tc", 426, 92, 45},    {"se", 381, 92, 45},
    {"ms", 336, 92, 45},      {"md", 291, 92, 45},      {"li", 246, 92, 45},    {"ch", 201, 92, 45},
    {"mu", 291, 132, 45},
};
// Keeps the domain list exactly as long as slots 38…86, so the length boxes land on 87…92.
static_assert(std::size(kTldPlaces) == kLastTldSlot - kFirstTldSlot + 1);

QList<SlotBox> buildTable() {
    QList<SlotBox> table;
    table.reserve(kSlotCount);
    // Characters fill a grid of five columns, row by row, in the order 0-9, a-z, -.
    const QString characters = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-");
    for (int i = 0; i < characters.size(); ++i) {
        // For example, i = 12 ('c') is column 2, row 2: x = 16 + 64 = 80, y = 12 + 40 = 52.
        table.append({QString(characters.at(i)), QRect(16 + 32 * (i % 5), 12 + 20 * (i / 5), 26, 20)});
    }
    for (const TldPlace& place : kTldPlaces) {
        table.append({QString::fromLatin1(place.caption), QRect(place.x, place.y, place.width, 20)});
    }
    for (int length = 1; length <= kMaxNameLength; ++length) {
        // Length 3 gives y = 248 + 2 × 23 = 294.
        table.append({QStringLiteral("%1位").arg(length), QRect(120, 248 + 23 * (length - 1), 40, 16)});
    }
    return table;
}

}  // namespace

const SlotBox& slotBox(int slot) {
    // Built on the first call; C++ initialises a function-local static only once, even across
    // threads.
    static const QList<SlotBox> table = buildTable();
    Q_ASSERT(slot >= 1 && slot <= kSlotCount);
    // Slots count from 1, so slot 1 ("0") is index 0.
    return table.at(slot - 1);
}

}  // namespace qg::scanner
