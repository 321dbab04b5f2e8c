/*
 * Builds the module runner for the main window: the desktop clipboard, key presses aimed at the
 * right-hand browser and a hidden inert page for fragments, then a StopKey that lets Esc end a
 * fully automatic run.
 */
#include "modules/module_runner_feature.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "modules/module_runner.h"
#include "modules/window_runner_input.h"
#include "platform/app_paths.h"
#include "shell/shell_context.h"

namespace qg::modules {

namespace {

// Esc pressed in the window ends the run after its current row; the key goes no further.
class StopKey final : public QObject {
public:
    StopKey(QWidget* window, ModuleRunner& runner) : window_(window), runner_(runner) {
        // The filter sits on the application only while tableRunChanged reports a run, so Esc
        // keeps its usual meaning at all other times.
        connect(&runner, &ModuleRunner::tableRunChanged, this, [this](bool running) {
            if (running) {
                qApp->installEventFilter(this);
            } else {
                qApp->removeEventFilter(this);
            }
        });
    }
    // Removing a filter that is not installed is ignored, so the destructor needs no check.
    ~StopKey() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application-wide filter sees the key before any widget does; requiring the main
        // window to be active keeps Esc working as usual in other windows.
        if (event->type() == QEvent::KeyPress && window_ != nullptr && window_->isActiveWindow()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                runner_.stopTableRun();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // QPointer turns null if the window goes first, and the filter checks for that.
    QPointer<QWidget> window_;
    ModuleRunner& runner_;
};

}  // namespace

ModuleRunnerFeature::ModuleRunnerFeature(const shell::ShellContext& context, CurrentModule& module,
                                         QWidget* rightBrowser, std::function<bool()> rightPaneShown)
    : input_(std::make_unique<WindowRunnerInput>(rightBrowser)),
      fragmentPage_(context.hiddenPages != nullptr ? context.hiddenPages->makeInertPage() : nullptr) {
    runner_ = std::make_unique<ModuleRunner>(
        context, module,
        RunnerTools{clipboard_, *input_, fragmentPage_.get(),
                    platform::programPath(QStringLiteral("Data/webdata.html")), std::move(rightPaneShown)});
    stopKey_ = std::make_unique<StopKey>(context.window, *runner_);
}

ModuleRunnerFeature::~ModuleRunnerFeature() {
    stopKey_.reset();  // before the runner it watches
}

}  // namespace qg::modules
