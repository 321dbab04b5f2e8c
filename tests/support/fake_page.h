#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QNetworkCookieJar>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "shell/page.h"

namespace qg::testing {

// Cookies kept in memory by Qt's own cookie rules, standing in for the browser's cookie store.
class FakeCookies final : public shell::PageCookies {
public:
    QList<QNetworkCookie> cookiesFor(const QUrl& url) const override;
    void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override;
    void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) override;
    void watchChanges(QObject* context, std::function<void()> changed) override;

    QList<QNetworkCookie> all() const { return jar_.cookies(); }

    // While set, writes wait until released, like a browser that stores cookies on its own time.
    bool holdWrites = false;
    int heldWriteCount() const { return static_cast<int>(heldWrites_.size()); }
    // Stores the held writes in order, reporting each like the browser does.
    void releaseWrites();

private:
    void store(const QNetworkCookie& cookie, bool remove);

    class Jar : public QNetworkCookieJar {
    public:
        QList<QNetworkCookie> cookies() const { return allCookies(); }
    };
    static QNetworkCookie withOriginDomain(QNetworkCookie cookie, const QUrl& origin);

    Jar jar_;
    QList<QPair<QNetworkCookie, bool>> heldWrites_;  // cookie, whether it is a removal
    QList<QPair<QPointer<QObject>, std::function<void()>>> watchers_;
};

// A page without a web engine: records what is done to it and answers script calls from a table.
class FakePage final : public shell::Page {
    Q_OBJECT
public:
    // Answers a call's arguments; the key of the table is "module.function".
    using Answer = std::function<shell::ScriptResult(const QJsonArray& arguments)>;

    using shell::Page::Page;

    // A value answer and a failure answer for the table.
    static Answer answerWith(const QVariant& value);
    static Answer answerWith(shell::ScriptOutcome outcome);

    QUrl currentUrl;
    QString currentHtml;  // what setHtml showed last
    QString currentTitle;
    QHash<QString, Answer> answers;
    // While set, answers of asynchronous calls wait until released (to deliver them late or out of order).
    bool holdAnswers = false;

    // "load URL", "html BASE", "reload", "back", "forward", "stop", "copy", "paste", "find TEXT",
    // "find back TEXT", "find clear", "focus", "save complete|single|html PATH",
    // "pdf portrait|landscape PAGES PATH" (PAGES "all" or like "1-2,4")
    QStringList actions;
    double zoom = 1.0;
    // Whether printToPdf writes its file (an owner-only one, as the engine does) and says so.
    bool printsPdf = true;
    // How many times each text occurs in the page; findText steps through them like a browser.
    QHash<QString, int> matchCounts;
    QList<shell::ScriptCall> calls;  // every script call, in order
    FakeCookies cookieStore;

    // Delivers held answers: the one of the pending call at index, or all in order.
    void releaseAnswer(int index);
    void releaseAnswers();
    int heldAnswerCount() const { return static_cast<int>(held_.size()); }
    // "module.function" of every call, in order.
    QStringList callNames() const;

    QUrl url() const override { return currentUrl; }
    QString title() const override { return currentTitle; }
    void load(const QUrl& url) override;
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    void reload() override { actions << QStringLiteral("reload"); }
    void back() override { actions << QStringLiteral("back"); }
    void forward() override { actions << QStringLiteral("forward"); }
    void stop() override { actions << QStringLiteral("stop"); }
    void copy() override { actions << QStringLiteral("copy"); }
    void paste() override { actions << QStringLiteral("paste"); }
    double zoomFactor() const override { return zoom; }
    void setZoomFactor(double factor) override { zoom = factor; }
    void findText(const QString& text, bool backward, QObject* context, FindDone found) override;
    void focusView() override { actions << QStringLiteral("focus"); }
    void save(const QString& path, SaveFormat format) override;
    void printToPdf(const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
                    QObject* context, PrintDone done) override;
    void callScript(const shell::ScriptCall& call, QObject* context, ScriptDone done) override;
    shell::ScriptResult callScriptAndWait(const shell::ScriptCall& call, int timeoutMs) override;
    shell::PageCookies& cookies() override { return cookieStore; }

private:
    struct HeldAnswer {
        QPointer<QObject> context;
        bool hasContext;
        ScriptDone done;
        shell::ScriptResult result;
    };

    shell::ScriptResult answerFor(const shell::ScriptCall& call);
    void deliver(const HeldAnswer& answer);

    QList<HeldAnswer> held_;
    QString foundText_;
    int activeMatch_ = 0;
};

// The main window's pages, as a test sets them.
class FakePageProvider final : public shell::PageProvider {
public:
    shell::Page* target = nullptr;
    shell::Page* selectedTab = nullptr;
    shell::Page* right = nullptr;

    shell::Page* targetPage() const override { return target; }
    shell::Page* selectedTabPage() const override { return selectedTab; }
    shell::Page* rightPage() const override { return right; }
};

}  // namespace qg::testing
