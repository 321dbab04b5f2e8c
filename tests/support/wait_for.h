#pragma once

#include <functional>

namespace qg::testing {

// Spins the event loop until the condition holds or timeoutMs have passed; returns whether it holds. The
// condition is checked between events, so it sees every signal emission whole, and at least every pollMs
// (benchmarks that time what they wait for ask for a finer step).
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000, int pollMs = 10);

}  // namespace qg::testing
