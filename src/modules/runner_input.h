#pragma once

#include <functional>

// What the module runner and the posting mode do beyond the pages: pauses between their steps and key
// presses into the right-hand browser.
namespace qg::modules {

class RunnerInput {
public:
    virtual ~RunnerInput() = default;

    // Waits ms milliseconds; the window keeps responding meanwhile.
    virtual void pause(int ms) = 0;
    // A press and release of the Tab key, delivered to the right-hand browser's focused element.
    virtual void pressTab() = 0;
    // Waits until condition holds, at most timeoutMs, the window responding; answers whether it holds.
    virtual bool waitUntil(const std::function<bool()>& condition, int timeoutMs) = 0;
};

// Waits ms milliseconds in a local event loop.
void waitLocally(int ms);

}  // namespace qg::modules
