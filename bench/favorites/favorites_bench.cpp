// Times of the favorites at the sizes a heavy user reaches:
// - rebuildTree of the pane over 100 categories x 100 links (the call, and the call with the first paint);
// - import of 10,000 shortcut files in 100 subfolders into an empty store (scan + import transaction);
// - look-ups by name, address and category in a 10,000-link database, the text in another letter case;
// - shutdown compaction (close + compact) of a 10,000-link database.
// Usage: favorites_bench [rounds]; needs a display (scripts/with-display.sh) for the pane.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/gbk_text.h"
#include "favorites/favorites_host.h"
#include "favorites/favorites_import.h"
#include "favorites/favorites_pane.h"
#include "favorites/favorites_store.h"
#include "favorites/shortcut_scan.h"
#include "platform/app_paths.h"
#include "platform/qt_dialogs.h"
#include "temp_home.h"

namespace {

using namespace qg::favorites;

// A host that opens nothing and has no current page, enough for the pane to be built without a
// browser.
class IdleHost final : public FavoritesHost {
public:
    void openInNewTab(const QString&) override {}
    QString currentPageTitle() const override { return {}; }
    QString currentPageUrl() const override { return {}; }
};

struct Figures {
    double medianMs = 0;
    double worstMs = 0;
};

// prepare runs before the timer starts, so only work is measured; it returns the median (upper
// middle for an even count) and the slowest round, and needs rounds of at least 1, which main
// ensures.
Figures measure(int rounds, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> times;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void report(const char* what, const Figures& figures, double goalMs) {
    std::printf("%-58s median %8.1f ms   worst %8.1f ms   goal < %.0f ms\n", what, figures.medianMs,
                figures.worstMs, goalMs);
}

QString categoryName(int category) {
    return QStringLiteral("分类 %1").arg(category);
}
QString linkName(int category, int link) {
    return QStringLiteral("网站 %1-%2 Site").arg(category).arg(link);
}
QString linkAddress(int category, int link) {
    return QStringLiteral("http://www%1.example.com/path/page-%2.html").arg(category).arg(link);
}

// A fresh empty database at the default place, opened.
bool freshStore(FavoritesStore& store) {
    // Closes before deleting, so the file being removed is not the one the store still has open.
    store.close();
    QFile::remove(store.databasePath());
    return store.openStore();
}

bool fillStore(FavoritesStore& store) {
    // All 100 categories and 10,000 links go in as one transaction; the first failed insert
    // returns false before commit.
    StoreTransaction transaction(store);
    for (int category = 0; category < 100; ++category) {
        if (!store.addCategory(categoryName(category))) {
            return false;
        }
        for (int link = 0; link < 100; ++link) {
            if (!store.addLink(categoryName(category), linkName(category, link),
                               linkAddress(category, link))) {
                return false;
            }
        }
    }
    return transaction.commit();
}

bool writeShortcutTree(const QString& root) {
    for (int folder = 0; folder < 100; ++folder) {
        const QString folderPath = root + QStringLiteral("/收藏 %1").arg(folder);
        if (!QDir().mkpath(folderPath)) {
            return false;
        }
        for (int link = 0; link < 100; ++link) {
            // Files are named after the links, so each folder holds 100 shortcuts named as
            // fillStore's links for the same numbers.
            QFile file(folderPath + u'/' + linkName(folder, link) + QStringLiteral(".url"));
            if (!file.open(QIODevice::WriteOnly)) {
                return false;
            }
            file.write(
                qg::text::toGbk(QStringLiteral("[DEFAULT]\r\nBASEURL=%1\r\n[InternetShortcut]\r\nURL=%1\r\n")
                                    .arg(linkAddress(folder, link))));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    qg::testing::TempHome home;
    qg::platform::ensureProgramFolders();

    FavoritesStore store;
    if (!store.openStore() || !fillStore(store)) {
        std::fprintf(stderr, "could not fill the store\n");
        return 1;
    }

    // rebuildTree over 10,000 links, in a shown pane.
    qg::platform::QtDialogs dialogs;
    IdleHost host;
    FavoritesPane pane(store, dialogs, host);
    pane.resize(256, 650);
    pane.show();
    // Builds once and processes pending events before any timing, so the first build and its
    // layout are not counted.
    pane.rebuildTree();
    QApplication::processEvents();
    const auto nothing = [] {};
    report("rebuildTree, 100 categories x 100 links", measure(rounds, nothing, [&] { pane.rebuildTree(); }),
           100);
    report("rebuildTree and the first paint",
           measure(rounds, nothing,
                   [&] {
                       pane.rebuildTree();
                       pane.repaint();
                   }),
           100);
    pane.hide();

    // Look-ups as the bookmark dialog and the pane make them, the text in another letter case than stored.
    int found = 0;
    report("1,000 counts by name (countLinksWithName)",
           measure(rounds, nothing,
                   [&] {
                       for (int index = 0; index < 1000; ++index) {
                           // index % 100 picks the category and index * 7 % 100 the link, so index
                           // 13 asks for link 13-91; toUpper makes the case differ from the stored
                           // text.
                           found +=
                               store.countLinksWithName(linkName(index % 100, index * 7 % 100).toUpper());
                       }
                   }),
           50);
    report("1,000 counts by address (countLinksWithAddress)",
           measure(rounds, nothing,
                   [&] {
                       for (int index = 0; index < 1000; ++index) {
                           found += store.countLinksWithAddress(
                               linkAddress(index % 100, index * 7 % 100).toUpper());
                       }
                   }),
           50);
    report("1,000 category checks (categoryExists)",
           measure(rounds, nothing,
                   [&] {
                       for (int index = 0; index < 1000; ++index) {
                           found += store.categoryExists(categoryName(index % 100).toUpper()) ? 1 : 0;
                       }
                   }),
           50);
    report("100 category listings of 100 links (listLinks)",
           measure(rounds, nothing,
                   [&] {
                       for (int category = 0; category < 100; ++category) {
                           found += int(store.listLinks(categoryName(category).toUpper()).size());
                       }
                   }),
           100);
    // Each round should add 1,000 + 1,000 + 1,000 + 100 × 100 = 13,000, provided every look-up
    // ignores letter case.
    std::printf("look-ups matched: %d (expected %d)\n", found, rounds * 13000);

    // Shutdown compaction of the 10,000-link database.
    const QString databasePath = store.databasePath();
    // The size is taken after the links are in and before any compaction is measured.
    std::printf("database of 10,000 links: %lld bytes\n", QFileInfo(databasePath).size());
    report("close and compact, 10,000 links",
           measure(
               rounds, [&] { store.openDatabase(databasePath); },
               [&] {
                   if (store.closeAndCompact() != CompactOutcome::Done) {
                       std::fprintf(stderr, "compaction failed\n");
                   }
               }),
           500);

    // Import of 10,000 shortcuts in 100 subfolders into an empty store.
    QTemporaryDir shortcuts;
    if (!writeShortcutTree(shortcuts.path())) {
        std::fprintf(stderr, "could not write the shortcut files\n");
        return 1;
    }
    int added = 0;
    report("import 10,000 shortcuts in 100 folders (scan + import)",
           measure(
               std::max(1, rounds / 2),
               [&] {
                   // Each round begins with an empty database, so every import adds all the links
                   // again.
                   if (!freshStore(store)) {
                       std::fprintf(stderr, "no fresh store\n");
                   }
               },
               [&] { added = importShortcuts(store, scanForShortcuts(shortcuts.path()), {}).added; }),
           2000);
    std::printf("links added by one import: %d\n", added);
    // Times the scan by itself, with the full round count, so the part of the import that the scan
    // takes can be seen.
    report("  of which the scan alone", measure(rounds, nothing, [&] { scanForShortcuts(shortcuts.path()); }),
           2000);
    return 0;
}
