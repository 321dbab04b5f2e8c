#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "modules/current_module.h"
#include "modules/form_pages.h"
#include "modules/fragment_capture.h"
#include "shell/hot_key_dispatcher.h"
#include "shell/shell_context.h"

namespace qg::platform {
class Clipboard;
}

namespace qg::modules {

class PostingConverter;
class RunnerInput;

// What the runner uses beside the shell: the clipboard, pauses and key presses, and the hidden page that
// renders the semi-automatic fill's fragment file.
struct RunnerTools {
    platform::Clipboard& clipboard;
    RunnerInput& input;
    shell::Page* fragmentPage = nullptr;
    QString fragmentPath;
};

// Performs the steps of the current module on the form in the right-hand browser (F8, F9) and converts the
// pictures of a forum post into attachments (F10). The step pointer is the 1-based position in the
// module's fields of the next step's operation: 1 at the start, 7 on per performed step, and back to 1
// whenever the right-hand browser begins loading a page.
class ModuleRunner final : public QObject, public shell::ModuleKeyHandler {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 100;
    // The longest the runner waits beyond its pause for a copy from the tab to reach the clipboard.
    static constexpr int kCopyWaitMs = 1000;

    // Becomes the hot keys' module handler until it is destroyed.
    ModuleRunner(const shell::ShellContext& context, CurrentModule& module, RunnerTools tools,
                 QObject* parent = nullptr);
    ~ModuleRunner() override;

    int stepPointer() const { return stepPointer_; }
    void resetStepPointer();

    bool hasCurrentModule() const override { return !module_.isEmpty(); }
    void runSteps() override;
    void refillPrevious() override;
    void convertAttachments() override;

private:
    bool stepAvailableAt(int pointer) const;
    ModuleStep stepAt(int pointer) const;
    // Performs the step at the pointer; answers false when the right-hand browser began loading meanwhile
    // (the pointer is back at 1 then and the run ends).
    bool performStep(bool semiAutomatic);
    void fillFromValueOrSelection(const ModuleStep& step);
    void fillFromPage(const ModuleStep& step);
    // Prefix and suffix without line breaks, stored back into the current module (in memory only).
    void storeCleanedPattern(const QString& prefix, const QString& suffix);
    // Copies the tab's selection and waits for it to reach the clipboard (at most kCopyWaitMs more).
    void copySelectionAndPause();
    void focusAndPaste(const ModuleStep& step);
    void finished();

    shell::ShellContext context_;
    CurrentModule& module_;
    RunnerTools tools_;
    FormPages pages_;
    FragmentCapture fragment_;
    std::unique_ptr<PostingConverter> posting_;
    int stepPointer_ = 1;
    quint64 formLoads_ = 0;  // loads the right-hand browser began; a change during a step ends the run
};

}  // namespace qg::modules
