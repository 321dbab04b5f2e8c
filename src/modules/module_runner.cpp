#include "modules/module_runner.h"

#include "modules/module_text.h"
#include "modules/posting_converter.h"
#include "modules/runner_input.h"
#include "platform/clipboard.h"

namespace qg::modules {

namespace {

const QString kFill = QStringLiteral("填写");
const QString kClick = QStringLiteral("点击");
const QString kSelect = QStringLiteral("选择");

}  // namespace

ModuleRunner::ModuleRunner(const shell::ShellContext& context, CurrentModule& module, RunnerTools tools,
                           QObject* parent)
    : QObject(parent),
      context_(context),
      module_(module),
      tools_(std::move(tools)),
      pages_(context.pages),
      fragment_(tools_.fragmentPage, tools_.fragmentPath),
      posting_(std::make_unique<PostingConverter>(context, module, tools_.clipboard, tools_.input)) {
    if (shell::Page* form = context.pages.rightPage()) {
        connect(form, &shell::Page::loadStarted, this, &ModuleRunner::resetStepPointer);
    }
    context_.hotKeys.setModuleKeyHandler(this);
}

ModuleRunner::~ModuleRunner() {
    context_.hotKeys.setModuleKeyHandler(nullptr);
}

void ModuleRunner::resetStepPointer() {
    stepPointer_ = 1;
    ++formLoads_;
}

bool ModuleRunner::stepAvailableAt(int pointer) const {
    return pointer >= 1 && pointer + 6 <= module_.fieldCount();
}

ModuleStep ModuleRunner::stepAt(int pointer) const {
    return ModuleStep::fromFields(module_.fields(), pointer - 1);
}

void ModuleRunner::runSteps() {
    const QString mode = module_.mode();
    if (mode == QLatin1String("1")) {
        if (!stepAvailableAt(stepPointer_)) {
            finished();
        } else if (pages_.hasForm()) {
            performStep(false);
        }
        return;
    }
    if (mode != QLatin1String("2")) {
        return;  // fully automatic and no mode do nothing
    }
    const qsizetype passes = module_.fieldCount() / ModuleStep::kFieldCount;
    const quint64 loadsAtStart = formLoads_;
    for (qsizetype pass = 0; pass < passes; ++pass) {
        if (formLoads_ != loadsAtStart) {
            return;  // a new page arrived, for example while a message was open: the run is over
        }
        if (!stepAvailableAt(stepPointer_)) {
            finished();
        } else if (!pages_.hasForm() || !performStep(true)) {
            return;
        }
    }
}

bool ModuleRunner::performStep(bool semiAutomatic) {
    const quint64 loadsBefore = formLoads_;
    const ModuleStep step = stepAt(stepPointer_);
    if (step.operation == kFill) {
        if (semiAutomatic) {
            fillFromPage(step);
        } else {
            fillFromValueOrSelection(step);
        }
    } else if (step.operation == kClick) {
        pages_.clickTarget(step);
    } else if (step.operation == kSelect) {
        pages_.selectTarget(step);
    }
    if (formLoads_ != loadsBefore) {
        return false;  // a new page replaced the form while the step ran: start again at its first step
    }
    stepPointer_ += ModuleStep::kFieldCount;
    return true;
}

void ModuleRunner::fillFromValueOrSelection(const ModuleStep& step) {
    if (!step.value.isEmpty()) {
        tools_.clipboard.setText(step.value);
        tools_.input.pause(kPauseMs);
    } else if (pages_.hasSource()) {
        copySelectionAndPause();
    } else {
        return;  // no page in the tabs to take the text from: nothing to paste
    }
    focusAndPaste(step);
}

void ModuleRunner::fillFromPage(const ModuleStep& step) {
    if (!step.value.isEmpty()) {
        tools_.clipboard.setText(step.value);
    } else {
        const QString moduleBefore = module_.text();
        const std::optional<QString> html = pages_.sourceHtml();
        if (!html) {
            return;  // no page in the tabs, or it did not answer: nothing to cut from
        }
        const QString prefix = withoutLineBreaks(step.regexPrefix);
        const QString suffix = withoutLineBreaks(step.regexSuffix);
        if (module_.text() == moduleBefore) {
            storeCleanedPattern(prefix, suffix);  // unless the manager replaced the module meanwhile
        }
        const std::optional<QString> cut = fragment_.cut(withoutLineBreaks(*html), prefix, suffix);
        if (!cut) {
            platform::showMessage(context_.dialogs, context_.window,
                                  QStringLiteral("第%1步的正则表达式有误，无法截取：%2(.*?)%3")
                                      .arg((stepPointer_ - 1) / ModuleStep::kFieldCount + 1)
                                      .arg(prefix, suffix));
            return;
        }
        const std::optional<RenderedFragment> rendered = fragment_.render(*cut);
        if (!rendered) {
            return;  // the hidden page did not load the fragment in time
        }
        tools_.clipboard.setHtml(rendered->html, rendered->text);
    }
    tools_.input.pause(kPauseMs);
    focusAndPaste(step);
}

void ModuleRunner::storeCleanedPattern(const QString& prefix, const QString& suffix) {
    QStringList fields = module_.fields();
    const qsizetype first = stepPointer_ - 1;
    if (fields.at(first + 4) == prefix && fields.at(first + 5) == suffix) {
        return;
    }
    fields[first + 4] = prefix;
    fields[first + 5] = suffix;
    // Rebuilt field by field, so that even an incomplete group at the end stays as it was.
    QString text = module_.header().value(0) + kFieldSeparator + module_.header().value(1) + kHeaderEnd;
    for (const QString& field : fields) {
        text += kFieldSeparator + field;
    }
    module_.setText(text);
}

void ModuleRunner::copySelectionAndPause() {
    // The browser copies asynchronously; a paste before the copy arrived would paste the old content.
    const quint64 before = tools_.clipboard.changeCount();
    pages_.copySelection();
    tools_.input.pause(kPauseMs);
    platform::Clipboard& clipboard = tools_.clipboard;
    tools_.input.waitUntil([&clipboard, before] { return clipboard.changeCount() != before; }, kCopyWaitMs);
}

void ModuleRunner::focusAndPaste(const ModuleStep& step) {
    pages_.focusTarget(step);
    tools_.input.pause(kPauseMs);
    pages_.pasteIntoRightBrowser();
}

void ModuleRunner::refillPrevious() {
    const int previous = stepPointer_ - ModuleStep::kFieldCount;
    if (!stepAvailableAt(previous) || !pages_.hasForm() || !pages_.hasSource()) {
        return;  // no step performed since the pointer went back to 1, or no page to act on
    }
    const ModuleStep step = stepAt(previous);
    copySelectionAndPause();
    focusAndPaste(step);
}

void ModuleRunner::convertAttachments() {
    posting_->convertAttachments();
}

void ModuleRunner::finished() {
    platform::showMessage(context_.dialogs, context_.window, QStringLiteral("填写完了！"));
}

}  // namespace qg::modules
