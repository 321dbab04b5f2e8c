/*
 * Wraps a web engine page behind the Page interface, forwarding its signals and checking for a
 * missing page before each use. Script calls are numbered and kept in pending_ until answer
 * delivers each result once. A renderer crash, the page's destruction or this object's own
 * destruction answer every call still pending. Callbacks given with a context object run only
 * while that object lives. The page class beside it sorts console messages into the program's own
 * script errors and pop-up notices.
 */
#include "shell/browser_page.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

#include "shell/page_script_runner.h"

namespace qg::shell {

QString pageScriptConsoleMark() {
    // Made once per process from a random 64-bit number printed as 16 hex digits, so that a page's
    // own messages are unlikely to start with it by chance.
    static const QString mark =
        QStringLiteral("qg[%1]: ").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return mark;
}

void QuillgateWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                                int line, const QString& source) {
    // Only error-level messages carrying the mark are logged, with the mark cut off.
    if (level == ErrorMessageLevel && message.startsWith(pageScriptConsoleMark())) {
        qCritical("quillgate page script error: %s (%s:%d)",
                  qPrintable(message.mid(pageScriptConsoleMark().size())), qPrintable(source), line);
        return;
    }
    // A message equal to this line becomes the popUpBlocked signal instead of a log entry.
    if (message == kPopUpBlockedLine) {
        emit popUpBlocked();
        return;
    }
    // The page's own console is the page's business, as in any browser.
}

BrowserPage::BrowserPage(QWebEnginePage* page, PageCookies& cookies, QObject* parent)
    : Page(parent), page_(page), cookies_(cookies) {
    connect(page, &QWebEnginePage::loadStarted, this, &Page::loadStarted);
    connect(page, &QWebEnginePage::loadFinished, this, &Page::loadFinished);
    connect(page, &QWebEnginePage::titleChanged, this, &Page::titleChanged);
    connect(page, &QWebEnginePage::urlChanged, this, &Page::urlChanged);
    // Pending calls are answered before rendererCrashed is emitted, so listeners find no call
    // still waiting.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        // Scripts sent to a renderer that is gone never answer.
        answerAll(ScriptOutcome::RendererCrashed);
        emit rendererCrashed();
    });
    // Covers the page being destroyed while this object lives on.
    connect(page, &QObject::destroyed, this, [this] { answerAll(ScriptOutcome::PageGone); });
}

BrowserPage::~BrowserPage() {
    answerAll(ScriptOutcome::PageGone);
}

QUrl BrowserPage::url() const {
    return page_ ? page_->url() : QUrl();
}

QString BrowserPage::title() const {
    // A page with no address yet reports no title.
    return page_ && !page_->url().isEmpty() ? page_->title() : QString();
}

void BrowserPage::load(const QUrl& url) {
    if (page_) {
        page_->load(url);
    }
}

void BrowserPage::setHtml(const QString& html, const QUrl& baseUrl) {
    if (page_) {
        page_->setHtml(html, baseUrl);
    }
}

void BrowserPage::reload() {
    trigger(QWebEnginePage::Reload);
}

void BrowserPage::back() {
    trigger(QWebEnginePage::Back);
}

void BrowserPage::forward() {
    trigger(QWebEnginePage::Forward);
}

void BrowserPage::stop() {
    trigger(QWebEnginePage::Stop);
}

void BrowserPage::copy() {
    trigger(QWebEnginePage::Copy);
}

void BrowserPage::paste() {
    trigger(QWebEnginePage::Paste);
}

double BrowserPage::zoomFactor() const {
    return page_ != nullptr ? page_->zoomFactor() : 1.0;
}

void BrowserPage::setZoomFactor(double factor) {
    if (page_ != nullptr) {
        page_->setZoomFactor(factor);
    }
}

void BrowserPage::findText(const QString& text, bool backward, QObject* context, FindDone found) {
    if (page_ == nullptr) {
        return;
    }
    const QWebEnginePage::FindFlags flags =
        backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags{};
    // hasContext tells a null context apart from one that was destroyed: without a context the
    // callback always runs, and with one it runs only while that object lives.
    page_->findText(text, flags,
                    [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                     found = std::move(found)](const QWebEngineFindTextResult& result) {
                        if (found && (!hasContext || guard != nullptr)) {
                            found(result.activeMatch(), result.numberOfMatches());
                        }
                    });
}

void BrowserPage::focusView() {
    // A page shown in no view gives null, and then nothing is focused.
    if (QWebEngineView* view = QWebEngineView::forPage(page_)) {
        view->setFocus();
    }
}

void BrowserPage::printToPdf(const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
                             QObject* context, PrintDone done) {
    if (page_ == nullptr) {
        if (done) {
            // With no page, done(false) runs at once, before printToPdf returns.
            done(false);
        }
        return;
    }
    // The engine names the file it finished; a print to another path of the same page is not ours.
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = connect(page_, &QWebEnginePage::pdfPrintingFinished, this,
                        [finished, path, guard = QPointer<QObject>(context), hasContext = context != nullptr,
                         done = std::move(done)](const QString& file, bool written) {
                            if (file != path) {
                                return;
                            }
                            QObject::disconnect(*finished);
                            if (done && (!hasContext || guard != nullptr)) {
                                done(written);
                            }
                        });
    page_->printToPdf(path, layout, ranges);
}

void BrowserPage::save(const QString& path, SaveFormat format) {
    if (page_ == nullptr) {
        return;
    }
    switch (format) {
        case SaveFormat::CompletePage:
            page_->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
            break;
        case SaveFormat::SingleFile:
            page_->save(path, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
            break;
        case SaveFormat::HtmlOnly:
            page_->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
            break;
    }
}

void BrowserPage::trigger(QWebEnginePage::WebAction action) {
    if (page_) {
        page_->triggerAction(action);
    }
}

void BrowserPage::callScript(const ScriptCall& call, QObject* context, ScriptDone done) {
    const quint64 id = ++lastCallId_;
    // The call is recorded before it is checked, so an invalid call or a missing page is answered
    // through answer, at once, like any other call.
    pending_.insert(id, PendingCall{context, context != nullptr, std::move(done)});
    if (!call.isValid()) {
        answer(id, {ScriptOutcome::ScriptError, {}, QStringLiteral("invalid function name")});
        return;
    }
    if (!page_) {
        answer(id, {ScriptOutcome::PageGone, {}, {}});
        return;
    }
    QPointer<BrowserPage> self(this);
    // ApplicationWorld keeps the call apart from the page's own scripts.
    page_->runJavaScript(scriptSource(call), QWebEngineScript::ApplicationWorld,
                         [self, id](const QVariant& value) {
                             // self covers this object being deleted before the engine answers; an
                             // id that answerAll already answered is ignored in answer.
                             if (self) {
                                 self->answer(id, scriptResultFromAnswer(value));
                             }
                         });
}

ScriptResult BrowserPage::callScriptAndWait(const ScriptCall& call, int timeoutMs) {
    if (!call.isValid()) {
        return {ScriptOutcome::ScriptError, {}, QStringLiteral("invalid function name")};
    }
    const ScriptResult raw = runScriptAndWait(page_, scriptSource(call), timeoutMs);
    // A raw answer with a value is decoded as for callScript; one without a value is returned
    // unchanged.
    return raw.hasValue() ? scriptResultFromAnswer(raw.value) : raw;
}

void BrowserPage::deliverScriptEvent(const QString& module, const QString& event,
                                     const QVariantList& arguments) {
    emit scriptEvent(module, event, arguments);
}

void BrowserPage::answer(quint64 id, const ScriptResult& result) {
    const auto found = pending_.constFind(id);
    if (found == pending_.constEnd()) {
        return;
    }
    // The entry is copied and erased before done runs, so a done that calls back in, even through
    // answerAll, never sees this id again.
    const PendingCall call = *found;
    pending_.erase(found);
    if (call.hasContext && call.context.isNull()) {
        return;  // whoever asked is gone
    }
    if (call.done) {
        call.done(result);
    }
}

void BrowserPage::answerAll(ScriptOutcome outcome) {
    // The keys are copied first because answer erases from pending_ during the loop.
    const QList<quint64> ids = pending_.keys();
    for (quint64 id : ids) {
        answer(id, {outcome, {}, {}});
    }
}

}  // namespace qg::shell
