#pragma once

#include <functional>

namespace qg::testing {

// Spins the event loop until the condition holds or timeoutMs have passed; returns whether it holds. The
// condition is checked between events, so it sees every signal emission whole.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace qg::testing
