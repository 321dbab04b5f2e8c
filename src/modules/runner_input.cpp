/*
 * Defines waitLocally, a timed wait that keeps events flowing.
 */
#include "modules/runner_input.h"

#include <QEventLoop>
#include <QTimer>

namespace qg::modules {

void waitLocally(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace qg::modules
