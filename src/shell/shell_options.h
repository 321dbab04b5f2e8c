#pragma once

#include <QDateTime>
#include <functional>

#include "platform/http_get.h"

namespace qg::shell {

class MainWindow;

// Hand-over points to the parts of the program that join the shell later. Each is one call at its place in
// the start-up and shutdown sequences; an empty function is skipped.
struct ShellHooks {
    // Start-up step 1: open the favorites store, then fill the favorites pane. The pane goes into
    // window.favoritesFrame() (its tree: the frame's height - 48). Runs before the first tab exists.
    std::function<void(MainWindow& window)> openFavorites;
    // Shutdown step 1: close the favorites database connection.
    std::function<void()> closeFavoritesDatabase;
    // Shutdown step 3: compact the favorites database file.
    std::function<void()> compactFavoritesDatabase;
    // The right-hand browser begins a download: the module runner goes back to its first step.
    std::function<void()> resetModuleRunner;
};

struct ShellOptions {
    // The local clock of the Saturday update check; empty: the system clock.
    std::function<QDateTime()> clock;
    // Time limit of every network read of the shell (banner list, banner pictures, version file).
    int networkTimeoutMs = platform::kDefaultFetchTimeoutMs;
    // Period of the banner rotation.
    int bannerPeriodMs = 10000;
    // Whether start-up grabs the four system-wide hot keys.
    bool registerHotKeys = true;
    ShellHooks hooks;
};

}  // namespace qg::shell
