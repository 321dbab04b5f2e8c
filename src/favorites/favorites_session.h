#pragma once

#include <QPointer>

#include "favorites/database_compaction.h"
#include "favorites/favorites_pane.h"
#include "favorites/favorites_store.h"

class QWidget;

namespace qg::platform {
class Dialogs;
}

namespace qg::favorites {

class FavoritesHost;

// The favorites for one run of the browser, in the order of its start-up and shutdown. Create it before
// the main window so that it outlives the pane.
class FavoritesSession {
public:
    explicit FavoritesSession(platform::Dialogs& dialogs);

    // Start-up step 1: opens the store and puts the filled pane into frame, which it fills whatever size
    // the frame takes later. A store that cannot be opened leaves the pane with only its root; a file that
    // another running program keeps to itself (a compaction of a big file) is reported as such.
    FavoritesPane* open(FavoritesHost& host, QWidget* frame);

    // Shutdown step 1: closes the database connection.
    void closeDatabase();
    // Shutdown step 3: compacts the database file; the file is never lost, whatever the outcome.
    CompactOutcome compactDatabase();

    FavoritesStore& store() { return store_; }
    FavoritesPane* pane() const { return pane_; }

private:
    platform::Dialogs& dialogs_;
    FavoritesStore store_;
    QPointer<FavoritesPane> pane_;
};

}  // namespace qg::favorites
