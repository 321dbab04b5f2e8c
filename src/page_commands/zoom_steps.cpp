#include "page_commands/zoom_steps.h"

#include <array>

namespace qg::page_commands {

namespace {

// QWebEngineView accepts 0.25 to 5.
constexpr std::array kSteps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                               1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Factors this close count as equal (the engine rounds what it is given).
constexpr double kTolerance = 0.005;

}  // namespace

double zoomStep(double current, int direction) {
    if (direction > 0) {
        for (double step : kSteps) {
            if (step > current + kTolerance) {
                return step;
            }
        }
        return kSteps.back();
    }
    if (direction < 0) {
        for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
            if (*it < current - kTolerance) {
                return *it;
            }
        }
        return kSteps.front();
    }
    return 1.0;
}

}  // namespace qg::page_commands
