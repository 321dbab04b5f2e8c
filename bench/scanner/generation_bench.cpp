// Generation of every four-character name (37^4 = 1,874,161) into the scanner window's name list: the
// time from the click to a painted window, the peak memory, and what the list costs to scroll and export.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>

#include "platform/qt_dialogs.h"
#include "process_memory.h"
#include "scanner/name_generator.h"
#include "scanner/name_list_edit.h"
#include "scanner/scanner_window.h"
#include "scanner/slot_table.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qg::platform::QtDialogs dialogs;
    qg::scanner::ScannerWindow window(dialogs);
    window.show();
    QApplication::processEvents();
    // Ticks every character slot, plus the slot for length 4, so the click generates all names of
    // four characters.
    for (int slot = qg::scanner::kFirstCharacterSlot; slot <= qg::scanner::kLastCharacterSlot; ++slot) {
        window.checkBoxTable().box(slot)->setChecked(true);
    }
    window.checkBoxTable().box(qg::scanner::lengthSlot(4))->setChecked(true);
    const qint64 residentBefore = qg::bench::residentKib();

    QElapsedTimer clock;
    {
        // Builds the same text outside the window, for comparison with the time the list adds; the
        // block frees it again before the window is measured.
        clock.start();
        const QString text =
            qg::scanner::generateNames(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-"), {4});
        std::printf("building the text alone: %lld ms (%lld characters)\n",
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(text.size()));
    }

    clock.restart();
    window.findChild<QPushButton*>(QStringLiteral("generate"))->click();
    // Handles the events the click leaves pending, so the time includes the window's repaint.
    QApplication::processEvents();
    const qint64 generateMs = clock.elapsed();
    const qint64 lines = window.nameList()->content().lineCount() - 1;
    std::printf("generate %lld names into the list, painted: %lld ms\n", static_cast<long long>(lines),
                static_cast<long long>(generateMs));

    clock.restart();
    QScrollBar* scroll = window.nameList()->verticalScrollBar();
    for (int step = 0; step <= 100; ++step) {
        // Integer division: with a maximum of 250 each step is 2, so step 100 stops at 200, short
        // of the end.
        scroll->setValue(scroll->maximum() / 100 * step);
        window.nameList()->viewport()->repaint();
    }
    std::printf("scroll through the list in 100 painted steps: %lld ms\n",
                static_cast<long long>(clock.elapsed()));

    clock.restart();
    const QString exported = window.nameList()->text();
    std::printf("the list's text for export: %lld ms (%lld characters)\n",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(exported.size()));

    std::printf("resident memory: %lld KiB before, %lld KiB after; peak %lld KiB\n",
                static_cast<long long>(residentBefore), static_cast<long long>(qg::bench::residentKib()),
                static_cast<long long>(qg::bench::peakResidentKib()));
    // Exits with 0 only when the list holds exactly 37^4 names.
    return lines == 1'874'161 ? 0 : 1;
}
