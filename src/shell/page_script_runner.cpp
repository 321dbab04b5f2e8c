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

// Shared with the callbacks: the answer may arrive after the wait has given up.
struct WaitState {
    QPointer<QEventLoop> loop;
    std::optional<ScriptResult> result;

    void end(ScriptResult outcome) {
        if (loop == nullptr || result) {
            return;
        }
        result = std::move(outcome);
        loop->quit();
    }
};

ScriptResult ended(ScriptOutcome outcome) {
    return {outcome, {}, {}};
}

}  // namespace

bool isWaitingForScript() {
    return waiting;
}

ScriptResult runScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs) {
    if (page == nullptr) {
        return ended(ScriptOutcome::PageGone);
    }
    if (waiting) {
        return ended(ScriptOutcome::Busy);
    }
    waiting = true;
    QEventLoop loop;
    auto state = std::make_shared<WaitState>();
    state->loop = &loop;

    // A page that goes away may answer pending scripts with an empty value on its way out: the first
    // reason to end wins, so that value never counts as a result.
    QObject::connect(page, &QObject::destroyed, &loop,
                     [state] { state->end(ended(ScriptOutcome::PageGone)); });
    QObject::connect(page, &QWebEnginePage::loadStarted, &loop,
                     [state] { state->end(ended(ScriptOutcome::Navigated)); });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop,
                     [state] { state->end(ended(ScriptOutcome::RendererCrashed)); });
    QTimer::singleShot(qMax(0, timeoutMs), &loop, [state] { state->end(ended(ScriptOutcome::TimedOut)); });
    // A page being destroyed answers its pending scripts with an empty value before it reports its
    // destruction: the value counts only once the event loop has come round without that report.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant& value) {
        if (state->loop != nullptr) {
            QTimer::singleShot(0, state->loop, [state, value] {
                state->end({ScriptOutcome::Value, value, {}});
            });
        }
    });
    if (!state->result) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    state->loop = nullptr;
    waiting = false;
    return state->result.value_or(ended(ScriptOutcome::PageGone));
}

}  // namespace qg::shell
