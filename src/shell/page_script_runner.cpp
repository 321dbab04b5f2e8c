#include "shell/page_script_runner.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

namespace qg::shell {

namespace {

bool waiting = false;

struct WaitState {
    QPointer<QEventLoop> loop;
    std::optional<QVariant> result;
};

}  // namespace

bool isWaitingForScript() {
    return waiting;
}

std::optional<QVariant> runScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs) {
    if (page == nullptr || waiting) {
        return std::nullopt;
    }
    waiting = true;
    QEventLoop loop;
    // The result may arrive after the wait has given up: the callback only touches this shared state.
    auto state = std::make_shared<WaitState>();
    state->loop = &loop;

    // A page that goes away may answer pending scripts with an empty value on its way out: that is no result.
    const auto abandon = [state] {
        state->result.reset();
        if (state->loop) {
            state->loop->quit();
        }
        state->loop = nullptr;
    };
    QObject::connect(page, &QObject::destroyed, &loop, abandon);
    QObject::connect(page, &QWebEnginePage::loadStarted, &loop, abandon);
    QTimer::singleShot(qMax(0, timeoutMs), &loop, &QEventLoop::quit);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant& value) {
        if (state->loop) {
            state->result = value;
            state->loop->quit();
        }
    });
    if (!state->result) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    state->loop = nullptr;
    waiting = false;
    return state->result;
}

}  // namespace qg::shell
