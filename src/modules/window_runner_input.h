#pragma once

#include <QPointer>
#include <functional>

#include "modules/runner_input.h"

class QWidget;

namespace qg::modules {

// Pauses in a local event loop; key presses go to the widget that takes the right-hand browser's keys.
class WindowRunnerInput final : public RunnerInput {
public:
    explicit WindowRunnerInput(QWidget* rightBrowser);

    void pause(int ms) override { waitLocally(ms); }
    void pressTab() override;
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override;

private:
    QPointer<QWidget> rightBrowser_;
};

}  // namespace qg::modules
