#pragma once

#include <QMimeData>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "modules/current_module.h"
#include "modules/form_pages.h"
#include "modules/fragment_capture.h"
#include "modules/table_run_loop.h"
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
    // Whether the right-hand browser is on screen; the keys act on nothing the user cannot see. Unset: it is.
    std::function<bool()> formShown;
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
    // The longest a key waits for the right-hand page to finish loading before it performs a step.
    static constexpr int kFormLoadWaitMs = 15000;
    // The longest the runner waits for the paste to reach the page before it gives the clipboard back.
    static constexpr int kPasteWaitMs = 1000;

    // Becomes the hot keys' module handler until it is destroyed.
    ModuleRunner(const shell::ShellContext& context, CurrentModule& module, RunnerTools tools,
                 QObject* parent = nullptr);
    ~ModuleRunner() override;

    int stepPointer() const { return stepPointer_; }
    void resetStepPointer();

    bool hasCurrentModule() const override { return !module_.isEmpty(); }
    bool acceptsKeys() override;
    void runSteps() override;
    void refillPrevious() override;
    void convertAttachments() override;

    // The fully automatic run under way; nullptr when none is.
    TableRun* tableRun() const { return tableRun_.get(); }
    // Ends the fully automatic run once its current row has ended (Esc).
    void stopTableRun();

signals:
    // A fully automatic run began or ended.
    void tableRunChanged(bool running);

private:
    // How a step ended: performed (the pointer moves on), or the run ends with the pointer where it is.
    enum class StepEnd { Performed, Stopped };

    bool stepAvailableAt(int pointer) const;
    ModuleStep stepAt(int pointer) const;
    static int stepNumber(int pointer);
    // A module made current since the last key starts at its first step.
    void followModule();
    // The form page to act on, once it has finished loading (at most kFormLoadWaitMs); false when there
    // is none or it is still loading, and the status line says so.
    bool formReady();
    // Performs the step at the pointer; answers false when the run must end: the right-hand browser began
    // loading meanwhile (the pointer is back at 1), or the step could not fill and keeps its place.
    bool performStep(bool semiAutomatic);
    StepEnd fillFromValueOrSelection(const ModuleStep& step);
    StepEnd fillFromPage(const ModuleStep& step);
    // The status line names the step whose element the right-hand page does not hold.
    void reportMissing(const ModuleStep& step, int number);
    void showStatus(const QString& text);
    // Prefix and suffix without line breaks, stored back into the current module (in memory only).
    void storeCleanedPattern(const QString& prefix, const QString& suffix);
    // Copies the tab's selection and waits for it to reach the clipboard (at most kCopyWaitMs more).
    void copySelectionAndPause();
    // Focuses the step's element and pastes into it; false, pasting nothing, when there is no such element.
    bool focusAndPaste(const ModuleStep& step, int number);
    // Puts the content a fill found back on the clipboard once the page has taken the paste.
    void restoreClipboard(std::unique_ptr<QMimeData> saved, bool pasted);
    void finished();
    // F8 in the fully automatic mode: checks the module, the form and the data table, then starts the run.
    void startTableRun();
    // Writes the result file and tells the counts.
    void tableRunEnded();

    shell::ShellContext context_;
    CurrentModule& module_;
    RunnerTools tools_;
    FormPages pages_;
    FragmentCapture fragment_;
    std::unique_ptr<PostingConverter> posting_;
    int stepPointer_ = 1;
    quint64 formLoads_ = 0;  // loads the right-hand browser began; a change during a step ends the run
    bool formLoading_ = false;
    quint64 moduleSeen_ = 0;  // the current module's replacements when the pointer last followed it
    std::unique_ptr<TableRun> tableRun_;
    std::unique_ptr<TableRun> endedRun_;
    QString tableRunModule_;  // the name of the module the run is of
};

}  // namespace qg::modules
