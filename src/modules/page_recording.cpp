/*
 * Records in the right-hand page while on. start connects the page's signals with watch_ as their
 * context, so resetting watch_ in stop cuts every connection at once. arm tells the page's
 * recorder script to start or stop. isRecording is true exactly while watch_ exists.
 */
#include "modules/page_recording.h"

namespace qg::modules {

PageRecording::PageRecording(shell::PageProvider& pages, std::function<bool()> formShown, QObject* parent)
    : QObject(parent), pages_(pages), formShown_(std::move(formShown)) {}

// Switches the page's recorder off before the connections go.
PageRecording::~PageRecording() {
    stop();
}

QString PageRecording::start() {
    // A second start while recording already answers success, without connecting again.
    if (isRecording()) {
        return {};
    }
    shell::Page* page = pages_.rightPage();
    // An empty formShown_ counts as shown.
    if (page == nullptr || (formShown_ && !formShown_())) {
        return QStringLiteral("录制在右侧浏览器中进行：请先打开发帖模式，让右侧浏览器显示出来。");
    }
    page_ = page;
    watch_ = std::make_unique<QObject>();
    connect(page, &shell::Page::scriptEvent, watch_.get(),
            [this](const QString& module, const QString& event, const QVariantList& arguments) {
                // Other script modules and other recorder events are ignored, and so are reports
                // that fromReport rejects.
                if (module != QStringLiteral("recorder") || event != QStringLiteral("action")) {
                    return;
                }
                if (const std::optional<RecordedAction> action = RecordedAction::fromReport(arguments)) {
                    emit recorded(*action);
                }
            });
    connect(page, &shell::Page::loadStarted, watch_.get(), [this] { emit pageChanged(); });
    // Each new document starts with its recorder off.
    connect(page, &shell::Page::loadFinished, watch_.get(), [this] { arm(true); });
    arm(true);
    return {};
}

void PageRecording::stop() {
    if (!isRecording()) {
        return;
    }
    // arm runs before page_ is cleared, because it needs page_. If the page is already gone, the
    // QPointer is null and arm does nothing.
    arm(false);
    watch_.reset();
    page_ = nullptr;
}

void PageRecording::arm(bool on) {
    if (page_ != nullptr) {
        // The script's answer is ignored.
        page_->callScript(
            {shell::ScriptModule::Recorder, on ? QStringLiteral("start") : QStringLiteral("stop"), {}},
            nullptr, [](const shell::ScriptResult&) {});
    }
}

}  // namespace qg::modules
