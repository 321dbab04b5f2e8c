#pragma once

#include <QHash>
#include <QPointer>
#include <QWebEnginePage>

#include "shell/page.h"

namespace qg::shell {

// The mark that the page script library puts before the faults it reports on the console; new for every
// run of the program, so pages cannot forge it.
QString pageScriptConsoleMark();

// The console line by which a page's world says that a pop-up of the page was kept from opening.
inline const QString kPopUpBlockedLine = QStringLiteral("quillgate: pop-up blocked");

// The engine page of every browser of the program. Faults that the page script library reports on the
// console are the program's own: they go to the log as critical messages.
class QuillgateWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

signals:
    // The browser kept a pop-up of this page (or one of its frames) from opening.
    void popUpBlocked();

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
};

// The page interface of a browser, on its engine page.
class BrowserPage final : public Page {
    Q_OBJECT
public:
    BrowserPage(QWebEnginePage* page, PageCookies& cookies, QObject* parent);
    ~BrowserPage() override;

    QUrl url() const override;
    QString title() const override;
    void load(const QUrl& url) override;
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    void reload() override;
    void back() override;
    void forward() override;
    void stop() override;
    void copy() override;
    void paste() override;
    double zoomFactor() const override;
    void setZoomFactor(double factor) override;
    void findText(const QString& text, bool backward, QObject* context, FindDone found) override;
    void focusView() override;
    void save(const QString& path, SaveFormat format) override;
    void printToPdf(const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
                    QObject* context, PrintDone done) override;
    void callScript(const ScriptCall& call, QObject* context, ScriptDone done) override;
    ScriptResult callScriptAndWait(const ScriptCall& call, int timeoutMs = kDefaultScriptWaitMs) override;
    PageCookies& cookies() override { return cookies_; }

    QWebEnginePage* enginePage() const { return page_; }

    // Reports of the page script library's modules, from the web channel.
    void deliverScriptEvent(const QString& module, const QString& event, const QVariantList& arguments);

private:
    struct PendingCall {
        QPointer<QObject> context;
        bool hasContext = false;
        ScriptDone done;
    };

    void trigger(QWebEnginePage::WebAction action);
    void answer(quint64 id, const ScriptResult& result);
    void answerAll(ScriptOutcome outcome);

    QPointer<QWebEnginePage> page_;
    PageCookies& cookies_;
    QHash<quint64, PendingCall> pending_;
    quint64 lastCallId_ = 0;
};

}  // namespace qg::shell
