#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>

#include "shell/script_call.h"

class QPageLayout;
class QPageRanges;

// What the features of the program see of a browser's page. The real one is the page of a browser view;
// tests put a fake in its place, so that account switching, the module runner or posting mode run
// without a web engine.
namespace qg::shell {

inline constexpr int kDefaultScriptWaitMs = 3000;
inline constexpr qsizetype kLargestPageHtmlBytes = 2 * 1024 * 1024 - 64;

// The cookies the browser holds: shared by every page of the browser profile, HttpOnly ones included
// (which the page's document.cookie does not show).
class PageCookies {
public:
    virtual ~PageCookies() = default;

    // The cookies a request to url would carry, as far as the browser has reported them.
    virtual QList<QNetworkCookie> cookiesFor(const QUrl& url) const = 0;
    // Stores a cookie; one without a domain is a host-only cookie of origin's host.
    virtual void setCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    virtual void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    // Calls changed after each change of the cookies that the browser reports, until context is destroyed.
    // The browser stores cookies on its own time: what setCookie or a page script set shows in cookiesFor
    // only once reported.
    virtual void watchChanges(QObject* context, std::function<void()> changed) = 0;
};

class Page : public QObject {
    Q_OBJECT
public:
    using ScriptDone = std::function<void(const ScriptResult&)>;

    using QObject::QObject;

    // Address and title of the current document; empty while nothing has been loaded.
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

    virtual void load(const QUrl& url) = 0;
    // Shows html as a document of its own; baseUrl becomes its address and origin. At most
    // kLargestPageHtmlBytes of UTF-8 with every byte but letters, digits and "-._~" tripled: the engine
    // takes the document as one data: address.
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;

    // The page's own edit commands on its current selection or focused field.
    virtual void copy() = 0;
    virtual void paste() = 0;

    // The zoom of the page's view, 1 being 100%. The view keeps the factor within its own limits.
    virtual double zoomFactor() const = 0;
    virtual void setZoomFactor(double factor) = 0;

    // activeMatch counts from 1; both are 0 when nothing matches.
    using FindDone = std::function<void(int activeMatch, int matches)>;
    // Highlights the matches of text and moves to the next one after the current (before it when backward);
    // an empty text takes the highlight away. found, when given, runs once with the result, unless a context
    // given is destroyed first.
    virtual void findText(const QString& text, bool backward, QObject* context, FindDone found) = 0;
    // Gives the keyboard focus to the page's view, if it has one.
    virtual void focusView() = 0;

    enum class SaveFormat {
        CompletePage,  // the document with its pictures and styles in a folder beside it
        SingleFile,    // one MHTML file
        HtmlOnly,      // the markup alone
    };
    // Saves the document as path; the browser reports the end as a download of its profile.
    virtual void save(const QString& path, SaveFormat format) = 0;

    using PrintDone = std::function<void(bool written)>;
    // Prints the document as a PDF file at path, on the layout's paper and the pages of ranges (all when
    // empty). done runs once with whether the file was written, unless a context given is destroyed first.
    virtual void printToPdf(const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
                            QObject* context, PrintDone done) = 0;

    // Calls a function of the page script library in the main frame. done runs exactly once, unless
    // context is destroyed first: with the value, or with why there is none (page gone, renderer crashed,
    // script error).
    virtual void callScript(const ScriptCall& call, QObject* context, ScriptDone done) = 0;
    // Calls and waits for the answer at most timeoutMs, the window responding meanwhile; see ScriptOutcome
    // for the ways a wait can end.
    virtual ScriptResult callScriptAndWait(const ScriptCall& call, int timeoutMs = kDefaultScriptWaitMs) = 0;

    virtual PageCookies& cookies() = 0;

signals:
    void loadStarted();
    void loadFinished(bool ok);
    void titleChanged(const QString& title);
    void urlChanged(const QUrl& url);
    // An event that a module of the page script library reported (module and event are its names).
    void scriptEvent(const QString& module, const QString& event, const QVariantList& arguments);
    void rendererCrashed();
};

// The pages of the main window that features act on.
class PageProvider {
public:
    virtual ~PageProvider() = default;

    // The page that page and account commands act on: the selected tab's or the right-hand one, whichever
    // was used last; nullptr before the first one is chosen.
    virtual Page* targetPage() const = 0;
    virtual Page* selectedTabPage() const = 0;
    virtual Page* rightPage() const = 0;
};

}  // namespace qg::shell
