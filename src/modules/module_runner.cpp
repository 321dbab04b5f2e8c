/*
 * Carries out the current module's steps on the right-hand form when the hot keys call in. Mode
 * "1" performs one step per key, mode "2" performs up to one pass per whole step, and mode "3"
 * hands the form to a TableRun over a data table. Every key first follows the module, so a
 * replaced module restarts at step 1. A beginning load resets the pointer and bumps formLoads_,
 * which steps and loops compare so they stop acting on a page that is gone. Fills go through the
 * clipboard: the user's content is saved, the fill put on it and pasted into the focused element,
 * then the content is restored once the page saw the paste.
 */
#include "modules/module_runner.h"

#include <QDir>

#include "common/gbk_text.h"
#include "modules/module_file.h"
#include "modules/module_text.h"
#include "modules/posting_converter.h"
#include "modules/runner_input.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"

namespace qg::modules {

namespace {

// The names performStep compares a step's operation against; any other operation performs nothing,
// yet the pointer still moves on past it.
const QString kFill = QStringLiteral("填写");
const QString kClick = QStringLiteral("点击");
const QString kSelect = QStringLiteral("选择");

}  // namespace

// moduleSeen_ starts at the module's replacement count, so followModule reacts only to modules
// made current after the runner exists.
ModuleRunner::ModuleRunner(const shell::ShellContext& context, CurrentModule& module, RunnerTools tools,
                           QObject* parent)
    : QObject(parent),
      context_(context),
      module_(module),
      tools_(std::move(tools)),
      pages_(context.pages),
      fragment_(tools_.fragmentPage, tools_.fragmentPath),
      posting_(std::make_unique<PostingConverter>(context, module, tools_.clipboard, tools_.input)),
      moduleSeen_(module.replacements()) {
    // Without a right-hand page no load is ever reported: formLoading_ stays false and formLoads_
    // stays 0, so only pages_.hasForm() guards the keys.
    if (shell::Page* form = context.pages.rightPage()) {
        // A beginning load sends the pointer back to the first step and bumps formLoads_, which
        // performStep and the mode-2 loop compare to end a run the new page interrupted.
        connect(form, &shell::Page::loadStarted, this, [this] {
            formLoading_ = true;
            resetStepPointer();
        });
        connect(form, &shell::Page::loadFinished, this, [this] { formLoading_ = false; });
    }
    context_.hotKeys.setModuleKeyHandler(this);
}

ModuleRunner::~ModuleRunner() {
    context_.hotKeys.setModuleKeyHandler(nullptr);
    // Only a run still going is ended here; a run that finished already wrote its result in its
    // finished handler.
    if (tableRun_ != nullptr && tableRun_->isRunning()) {
        // The rows done so far are not lost with the window.
        tableRun_->disconnect(this);
        // tableRunEnded reads tableRun_, which still holds the run at this point.
        tableRunEnded();
    }
}

void ModuleRunner::resetStepPointer() {
    stepPointer_ = 1;
    ++formLoads_;
}

// An unset formShown counts as shown, so only a callable that answers false refuses the key.
bool ModuleRunner::acceptsKeys() {
    if (tools_.formShown && !tools_.formShown()) {
        showStatus(QStringLiteral("发帖模式未打开：F8、F9、F10 只在右侧浏览器显示时起作用"));
        return false;
    }
    return true;
}

// A step needs all seven fields from the pointer on: with 14 fields, pointer 8 needs 8+6 = 14 ≤ 14
// and is available, while pointer 15 is not; zero or negative pointers never are.
bool ModuleRunner::stepAvailableAt(int pointer) const {
    return pointer >= 1 && pointer + 6 <= module_.fieldCount();
}

ModuleStep ModuleRunner::stepAt(int pointer) const {
    return ModuleStep::fromFields(module_.fields(), pointer - 1);
}

// Pointer 1 is step 1; pointer 8 gives (8-1)/7+1 = 2.
int ModuleRunner::stepNumber(int pointer) {
    return (pointer - 1) / ModuleStep::kFieldCount + 1;
}

// Compares replacement counts, not content, so any replacement the count records restarts at the
// first step.
void ModuleRunner::followModule() {
    if (module_.replacements() != moduleSeen_) {
        moduleSeen_ = module_.replacements();
        stepPointer_ = 1;
    }
}

bool ModuleRunner::formReady() {
    if (!pages_.hasForm()) {
        return false;
    }
    if (formLoading_) {
        // A step performed now would act on the page that is going away, and the new one would miss it.
        const bool& loading = formLoading_;
        tools_.input.waitUntil([&loading] { return !loading; }, kFormLoadWaitMs);
        if (formLoading_) {
            showStatus(QStringLiteral("右侧网页还在载入，请稍后再按"));
            return false;
        }
    }
    // Asked again, because the page may have gone while the runner waited.
    return pages_.hasForm();
}

// A key during a table run only asks it to stop; otherwise the module's mode chooses between one
// step, a semi-automatic pass loop, or a new table run.
void ModuleRunner::runSteps() {
    if (tableRun_ != nullptr && tableRun_->isRunning()) {
        stopTableRun();  // whatever module is current now: the run owns the form until it ends
        return;
    }
    followModule();
    const QString mode = module_.mode();
    if (mode == QLatin1String("1")) {
        if (!stepAvailableAt(stepPointer_)) {
            finished();
        } else if (formReady()) {
            performStep(false);
        }
        return;
    }
    if (mode == QLatin1String("3")) {
        startTableRun();
        return;
    }
    if (mode != QLatin1String("2")) {
        return;  // no mode does nothing
    }
    // One pass per whole step: 20 fields give 20/7 = 2 passes, and a trailing incomplete group
    // gets none. The pointer, not the pass, decides which step runs.
    const qsizetype passes = module_.fieldCount() / ModuleStep::kFieldCount;
    const quint64 loadsAtStart = formLoads_;
    const quint64 moduleAtStart = module_.replacements();
    for (qsizetype pass = 0; pass < passes; ++pass) {
        if (formLoads_ != loadsAtStart || module_.replacements() != moduleAtStart) {
            return;  // a new page or a new module arrived, for example while a message was open
        }
        if (!stepAvailableAt(stepPointer_)) {
            finished();
        } else if (!formReady() || !performStep(true)) {
            return;
        }
    }
}

bool ModuleRunner::performStep(bool semiAutomatic) {
    const quint64 loadsBefore = formLoads_;
    const ModuleStep step = stepAt(stepPointer_);
    StepEnd end = StepEnd::Performed;
    if (step.operation == kFill) {
        end = semiAutomatic ? fillFromPage(step) : fillFromValueOrSelection(step);
    } else if (step.operation == kClick) {
        if (!pages_.clickTarget(step)) {
            reportMissing(step, stepNumber(stepPointer_));
        }
    } else if (step.operation == kSelect) {
        if (!pages_.selectTarget(step)) {
            reportMissing(step, stepNumber(stepPointer_));
        }
    }
    // Checked before end, so a load during the step outweighs a Stopped fill: the pointer is
    // already back at 1 and must not advance.
    if (formLoads_ != loadsBefore) {
        return false;  // a new page replaced the form while the step ran: start again at its first step
    }
    if (end == StepEnd::Stopped) {
        return false;
    }
    stepPointer_ += ModuleStep::kFieldCount;
    return true;
}

// The sources in order are the step's own value, then the source tab's selection; the clipboard is
// saved only once something will be put on it, so the early return leaves it untouched.
ModuleRunner::StepEnd ModuleRunner::fillFromValueOrSelection(const ModuleStep& step) {
    std::unique_ptr<QMimeData> saved;
    if (!step.value.isEmpty()) {
        saved = tools_.clipboard.saveContent();
        tools_.clipboard.setText(step.value);
        tools_.input.pause(kPauseMs);
    } else if (pages_.hasSource()) {
        saved = tools_.clipboard.saveContent();
        copySelectionAndPause();
    } else {
        return StepEnd::Performed;  // no page in the tabs to take the text from: nothing to paste
    }
    restoreClipboard(std::move(saved), focusAndPaste(step, stepNumber(stepPointer_)));
    return StepEnd::Performed;
}

ModuleRunner::StepEnd ModuleRunner::fillFromPage(const ModuleStep& step) {
    std::unique_ptr<QMimeData> saved;
    if (!step.value.isEmpty()) {
        saved = tools_.clipboard.saveContent();
        tools_.clipboard.setText(step.value);
    } else {
        // sourceHtml may wait for the tab, and meanwhile another module can become current;
        // writing the pattern then would edit the new module's fields at this step's position.
        const quint64 moduleBefore = module_.replacements();
        const std::optional<QString> html = pages_.sourceHtml();
        if (!html) {
            showStatus(QStringLiteral("第%1步：当前标签页没有可截取的网页").arg(stepNumber(stepPointer_)));
            return StepEnd::Stopped;  // no page in the tabs, or it did not answer: nothing to cut from
        }
        const QString prefix = withoutLineBreaks(step.regexPrefix);
        const QString suffix = withoutLineBreaks(step.regexSuffix);
        if (module_.replacements() == moduleBefore) {
            storeCleanedPattern(prefix, suffix);  // unless the manager replaced the module meanwhile
        }
        // The page loses its line breaks just as the pattern did, so a prefix or suffix the source
        // splits across lines can still match.
        const std::optional<QString> cut = fragment_.cut(withoutLineBreaks(*html), prefix, suffix);
        if (!cut) {
            platform::showMessage(context_.dialogs, context_.window,
                                  QStringLiteral("第%1步的正则表达式有误，无法截取：%2(.*?)%3")
                                      .arg(stepNumber(stepPointer_))
                                      .arg(prefix, suffix));
            return StepEnd::Stopped;
        }
        if (cut->isEmpty()) {
            // Nothing to paste; the step keeps its place, so that F8 tries it again on another page.
            showStatus(QStringLiteral("第%1步：当前标签页中“%2”与“%3”之间没有内容，未填写")
                           .arg(stepNumber(stepPointer_))
                           .arg(prefix, suffix));
            return StepEnd::Stopped;
        }
        // The cut is rendered in the hidden page so that the clipboard gets both HTML and plain
        // text; only a Rendered outcome goes on to paste.
        const FragmentRender rendered = fragment_.render(*cut);
        if (rendered.end == RenderEnd::TooLarge) {
            showStatus(QStringLiteral("第%1步：截取的内容太大（%2 个字符），无法显示，未填写；内容已存入 %3")
                           .arg(stepNumber(stepPointer_))
                           .arg(cut->size())
                           .arg(QDir::toNativeSeparators(fragment_.path())));
            return StepEnd::Stopped;
        }
        if (rendered.end != RenderEnd::Rendered) {
            showStatus(QStringLiteral("第%1步：截取的内容未能显示，未填写").arg(stepNumber(stepPointer_)));
            return StepEnd::Stopped;  // the hidden page did not load the fragment in time
        }
        // Saved only after every failure path, so a stopped step leaves the user's clipboard
        // untouched.
        saved = tools_.clipboard.saveContent();
        tools_.clipboard.setHtml(rendered.fragment.html, rendered.fragment.text);
    }
    tools_.input.pause(kPauseMs);
    restoreClipboard(std::move(saved), focusAndPaste(step, stepNumber(stepPointer_)));
    return StepEnd::Performed;
}

// When the fields already hold the cleaned pattern nothing is amended, so repeated keys on a clean
// module leave it alone.
void ModuleRunner::storeCleanedPattern(const QString& prefix, const QString& suffix) {
    QStringList fields = module_.fields();
    // Fields are 0-based: pointer 8 is index 7, so that step's prefix and suffix sit at 11 and 12.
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
    module_.amendText(text);
}

void ModuleRunner::copySelectionAndPause() {
    // The browser copies asynchronously; a paste before the copy arrived would paste the old content.
    const quint64 before = tools_.clipboard.changeCount();
    pages_.copySelection();
    tools_.input.pause(kPauseMs);
    platform::Clipboard& clipboard = tools_.clipboard;
    // The count taken before the copy makes any later change end the wait; if none arrives within
    // kCopyWaitMs, the paste goes on with whatever the clipboard holds.
    tools_.input.waitUntil([&clipboard, before] { return clipboard.changeCount() != before; }, kCopyWaitMs);
}

bool ModuleRunner::focusAndPaste(const ModuleStep& step, int number) {
    if (!pages_.focusTarget(step)) {
        // Pasting into whatever has the focus would write where the user did not ask for it.
        reportMissing(step, number);
        return false;
    }
    tools_.input.pause(kPauseMs);
    pages_.pasteIntoRightBrowser();
    return true;
}

void ModuleRunner::restoreClipboard(std::unique_ptr<QMimeData> saved, bool pasted) {
    // Without a paste there is nothing for the page to take, so the saved content goes back at
    // once.
    if (pasted) {
        FormPages& pages = pages_;
        tools_.input.waitUntil([&pages] { return pages.pasteSeen(); }, kPasteWaitMs);
    }
    tools_.clipboard.restoreContent(std::move(saved));
}

void ModuleRunner::reportMissing(const ModuleStep& step, int number) {
    showStatus(QStringLiteral("第%1步：右侧网页上没有找到 %2 为“%3”的 %4 元素")
                   .arg(number)
                   .arg(step.identifierKind, step.identifier, step.tag));
}

void ModuleRunner::showStatus(const QString& text) {
    context_.statusLine.showStatusText(text);
}

void ModuleRunner::refillPrevious() {
    if (tableRun_ != nullptr && tableRun_->isRunning()) {
        return;  // the run owns the form until it ends
    }
    followModule();
    // The first test refuses a refill before any step ran since the pointer was last reset to 1.
    if (!stepAvailableAt(stepPointer_ - ModuleStep::kFieldCount) || !formReady() || !pages_.hasSource()) {
        return;  // no step performed since the pointer went back to 1, or no page to act on
    }
    // After two steps the pointer is 15, so previous is 15 - 7 = 8, the second step.
    const int previous = stepPointer_ - ModuleStep::kFieldCount;
    if (!stepAvailableAt(previous)) {
        return;  // the form loaded a new page meanwhile: the pointer is back at the first step
    }
    // Unlike F8, the refill always pastes the source tab's selection whatever value the step
    // holds, and it leaves the pointer where it is.
    const ModuleStep step = stepAt(previous);
    std::unique_ptr<QMimeData> saved = tools_.clipboard.saveContent();
    copySelectionAndPause();
    restoreClipboard(std::move(saved), focusAndPaste(step, stepNumber(previous)));
}

void ModuleRunner::convertAttachments() {
    // Ignored during a table run, which owns the form until it ends.
    if (tableRun_ != nullptr && tableRun_->isRunning()) {
        return;
    }
    posting_->convertAttachments();
}

void ModuleRunner::stopTableRun() {
    // stopRequested keeps a repeated Esc or F8 from repeating the request and its status text.
    if (tableRun_ != nullptr && tableRun_->isRunning() && !tableRun_->stopRequested()) {
        tableRun_->requestStop();
        showStatus(QStringLiteral("第 %1 / %2 行完成后停止")
                       .arg(tableRun_->currentRow())
                       .arg(tableRun_->rowCount()));
    }
}

void ModuleRunner::startTableRun() {
    const auto refuse = [this](const QString& text) {
        platform::showMessage(context_.dialogs, context_.window, text, QStringLiteral("全自动"),
                              platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    };
    const QString name = module_.name();
    if (name.isEmpty()) {
        refuse(QStringLiteral(
            "全自动按模块名称找数据表（Module/模块名称.csv）：请先在模块管理中保存或载入模块。"));
        return;
    }
    if (!pages_.hasForm()) {
        refuse(QStringLiteral("请先在右侧浏览器打开要填写的网页：全自动每一行都从这个网址开始。"));
        return;
    }
    // formReady shows its own status line when it refuses, so no message box follows.
    if (!formReady()) {
        return;
    }
    const QString tablePath = dataTablePath(moduleFolder(), name);
    const std::optional<QByteArray> bytes = text::readFileBytes(tablePath);
    if (!bytes) {
        refuse(QStringLiteral("没有找到数据表：%1\n第一行写列名，步骤的值里用 {{列名}} 引用。")
                   .arg(QDir::toNativeSeparators(tablePath)));
        return;
    }
    TableParse parse = parseDataTable(decodeTableText(*bytes));
    if (!parse.table) {
        refuse(QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(tablePath), parse.error));
        return;
    }
    if (parse.table->rows.isEmpty()) {
        refuse(QStringLiteral("数据表只有列名，没有要填写的行：%1").arg(QDir::toNativeSeparators(tablePath)));
        return;
    }
    const QList<ModuleStep> steps = module_.module().steps;
    // The steps are checked against the table's columns before the run exists; a problem refuses
    // the run with the text tableRunProblem gives.
    if (const QString problem = tableRunProblem(steps, *parse.table); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    shell::Page* form = context_.pages.rightPage();
    // The run that ended last is destroyed only here, outside the signal handler that ended it.
    endedRun_.reset();
    // Kept for the result file, so that file is named after the module that ran even if another
    // module becomes current meanwhile.
    tableRunModule_ = name;
    tableRun_ = std::make_unique<TableRun>(*form, TableRunPlan{form->url(), steps, std::move(*parse.table)},
                                           tools_.formShown);
    connect(tableRun_.get(), &TableRun::rowStarted, this,
            [this](int row, int count) { showStatus(QStringLiteral("第 %1 / %2 行").arg(row).arg(count)); });
    connect(tableRun_.get(), &TableRun::finished, this, [this] {
        tableRunEnded();
        // Kept until the next run: it is still inside the signal that ended it.
        endedRun_ = std::move(tableRun_);
        emit tableRunChanged(false);
    });
    // Listeners learn of the run before it starts, so StopKey's Esc filter is already in place for
    // its first row.
    emit tableRunChanged(true);
    tableRun_->start();
}

void ModuleRunner::tableRunEnded() {
    const TableRun& run = *tableRun_;
    int succeeded = 0;
    for (const RowOutcome& outcome : run.outcomes()) {
        succeeded += outcome.succeeded ? 1 : 0;
    }
    const int failed = static_cast<int>(run.outcomes().size()) - succeeded;
    const QString resultPath = resultTablePath(moduleFolder(), tableRunModule_);
    // Written whether the run completed or stopped, so the rows done so far are kept.
    const platform::FileWriteResult written =
        platform::writeFileAtomically(resultPath, resultTableBytes(run.table(), run.outcomes()));
    // A run stopped early has fewer outcomes than rows: with 10 rows and a stop after 4 outcomes,
    // 3 of them succeeded, the text reads 4 / 10 run, 3 succeeded, 1 failed.
    QString text = run.outcomes().size() < run.rowCount()
                       ? QStringLiteral("全自动已停止（%1）：运行了 %2 / %3 行，")
                             .arg(run.stopReason())
                             .arg(run.outcomes().size())
                             .arg(run.rowCount())
                       : QStringLiteral("全自动完成 %1 行：").arg(run.rowCount());
    text += QStringLiteral("成功 %1 行，失败 %2 行").arg(succeeded).arg(failed);
    text += written ? QStringLiteral("；结果见 %1").arg(QDir::toNativeSeparators(resultPath))
                    : QStringLiteral("；结果文件没有写成（%1）").arg(written.reason);
    showStatus(text);
}

// Shown when the pointer is past the last whole step; the pointer stays there until a load or a
// new module resets it.
void ModuleRunner::finished() {
    platform::showMessage(context_.dialogs, context_.window, QStringLiteral("填写完了！"));
}

}  // namespace qg::modules
