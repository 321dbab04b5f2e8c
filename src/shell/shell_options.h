#pragma once

#include <QDateTime>
#include <functional>

#include "platform/http_get.h"

namespace qg::shell {

struct ShellOptions {
    // The local clock of the Saturday update check; empty: the system clock.
    std::function<QDateTime()> clock;
    // Time limit of every network read of the shell (banner list, banner pictures, version file).
    int networkTimeoutMs = platform::kDefaultFetchTimeoutMs;
    // Period of the banner rotation.
    int bannerPeriodMs = 10000;
    // Whether start-up grabs the four system-wide hot keys.
    bool registerHotKeys = true;
};

}  // namespace qg::shell
