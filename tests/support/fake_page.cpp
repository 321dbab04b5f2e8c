/*
 * Test doubles for a browser page and its cookie store that record what is done to them instead of
 * driving a web engine. FakeCookies sends every set and delete through store, which either queues
 * the write while holdWrites is set or applies it to an in-memory QNetworkCookieJar and then calls
 * each watcher whose context object still exists. FakePage appends its actions to a string list
 * and answers script calls from a table keyed "module.function". Asynchronous answers wait in
 * held_ and reach their callers from the event loop, or when a test releases them. Find and PDF
 * printing are simulated from matchCounts and printsPdf.
 */
#include "fake_page.h"

#include <QFile>
#include <QPageLayout>
#include <QPageRanges>
#include <QTimer>
#include <utility>

namespace qg::testing {

using shell::ScriptCall;
using shell::ScriptOutcome;
using shell::ScriptResult;

QNetworkCookie FakeCookies::withOriginDomain(QNetworkCookie cookie, const QUrl& origin) {
    // A cookie without a domain belongs to its origin's host alone, as in the browser's store.
    if (cookie.domain().isEmpty()) {
        cookie.setDomain(origin.host());
    }
    if (cookie.path().isEmpty()) {
        // With path "/" the cookie matches every path of its host when cookiesForUrl looks it up.
        cookie.setPath(QStringLiteral("/"));
    }
    return cookie;
}

QList<QNetworkCookie> FakeCookies::cookiesFor(const QUrl& url) const {
    // QNetworkCookieJar applies its own domain, path, secure and expiry matching here.
    return jar_.cookiesForUrl(url);
}

void FakeCookies::setCookie(const QNetworkCookie& cookie, const QUrl& origin) {
    store(withOriginDomain(cookie, origin), false);
}

void FakeCookies::deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) {
    store(withOriginDomain(cookie, origin), true);
}

void FakeCookies::watchChanges(QObject* context, std::function<void()> changed) {
    watchers_.append({context, std::move(changed)});
}

void FakeCookies::releaseWrites() {
    holdWrites = false;
    // holdWrites is already false, so each replayed write is applied at once; exchange leaves
    // heldWrites_ empty, so writes held again by a watcher during the replay wait for the next
    // release instead of joining this loop.
    const auto writes = std::exchange(heldWrites_, {});
    for (const auto& [cookie, remove] : writes) {
        store(cookie, remove);
    }
}

void FakeCookies::store(const QNetworkCookie& cookie, bool remove) {
    if (holdWrites) {
        heldWrites_.append({cookie, remove});
        return;
    }
    if (remove) {
        jar_.deleteCookie(cookie);
    } else {
        jar_.insertCookie(cookie);
    }
    // A watcher may add watchers or end while being told.
    const auto watchers = watchers_;
    // A watcher whose context was destroyed has a null QPointer and is skipped.
    for (const auto& [context, changed] : watchers) {
        if (context != nullptr) {
            changed();
        }
    }
    // Pruning happens after the loop, on the member list, so the copy being iterated is never
    // changed under it.
    watchers_.removeIf([](const auto& watcher) { return watcher.first == nullptr; });
}

FakePage::Answer FakePage::answerWith(const QVariant& value) {
    return [value](const QJsonArray&) { return ScriptResult{ScriptOutcome::Value, value, {}}; };
}

FakePage::Answer FakePage::answerWith(ScriptOutcome outcome) {
    return [outcome](const QJsonArray&) { return ScriptResult{outcome, {}, {}}; };
}

QStringList FakePage::callNames() const {
    QStringList names;
    for (const ScriptCall& call : calls) {
        names << shell::scriptModuleName(call.module) + u'.' + call.function;
    }
    return names;
}

void FakePage::load(const QUrl& url) {
    actions << QStringLiteral("load ") + url.toString();
    currentUrl = url;
}

void FakePage::setHtml(const QString& html, const QUrl& baseUrl) {
    actions << QStringLiteral("html ") + baseUrl.toString();
    currentUrl = baseUrl;
    currentHtml = html;
}

// Every call is recorded before any check, including invalid calls and calls with no table entry;
// both of those come back as ScriptError with a message.
ScriptResult FakePage::answerFor(const ScriptCall& call) {
    calls << call;
    if (!call.isValid()) {
        return {ScriptOutcome::ScriptError, {}, QStringLiteral("invalid function name")};
    }
    const QString key = shell::scriptModuleName(call.module) + u'.' + call.function;
    const auto found = answers.constFind(key);
    if (found == answers.constEnd()) {
        return {ScriptOutcome::ScriptError, {}, QStringLiteral("no function ") + key};
    }
    return (*found)(call.arguments);
}

void FakePage::callScript(const ScriptCall& call, QObject* context, ScriptDone done) {
    // The answer is computed now, so the table as it stands at call time decides it, even when
    // delivery comes later. hasContext tells a call made without a context, which is always
    // delivered, from one whose context was later destroyed, which is dropped.
    held_.append(HeldAnswer{context, context != nullptr, std::move(done), answerFor(call)});
    if (!holdAnswers) {
        // Like the engine's, the answer comes later, from the event loop.
        QTimer::singleShot(0, this, [this] { releaseAnswers(); });
    }
}

// The timeout is ignored because the answer is ready at once.
ScriptResult FakePage::callScriptAndWait(const ScriptCall& call, int) {
    return answerFor(call);
}

void FakePage::releaseAnswer(int index) {
    // An out-of-range index does nothing; takeAt shifts the later held answers down by one index.
    if (index >= 0 && index < held_.size()) {
        deliver(held_.takeAt(index));
    }
}

void FakePage::releaseAnswers() {
    // Each answer is removed before its callback runs, so a callback that calls back into the page
    // never sees it again.
    while (!held_.isEmpty()) {
        deliver(held_.takeFirst());
    }
}

void FakePage::deliver(const HeldAnswer& answer) {
    if ((answer.hasContext && answer.context.isNull()) || !answer.done) {
        return;
    }
    answer.done(answer.result);
}

void FakePage::findText(const QString& text, bool backward, QObject* context, FindDone found) {
    if (text.isEmpty()) {
        actions << QStringLiteral("find clear");
        foundText_.clear();
        activeMatch_ = 0;
    } else {
        actions << (backward ? QStringLiteral("find back ") : QStringLiteral("find ")) + text;
        const int matches = matchCounts.value(text);
        // Worked example with 3 matches: forward from 1 gives 1%3+1 = 2, and from 3 wraps to 1;
        // backward from 1 gives (1+3-2)%3+1 = 3, and from 3 gives 2. A new text, or one following
        // a miss, starts at 1 going forward or at 3 going backward.
        if (matches == 0) {
            activeMatch_ = 0;
        } else if (text != foundText_ || activeMatch_ == 0) {
            activeMatch_ = backward ? matches : 1;
        } else {
            activeMatch_ = backward ? (activeMatch_ + matches - 2) % matches + 1 : activeMatch_ % matches + 1;
        }
        foundText_ = text;
    }
    Q_UNUSED(context)  // answered at once, while it still exists
    if (found) {
        // Clearing reports 0 of 0.
        found(activeMatch_, text.isEmpty() ? 0 : matchCounts.value(text));
    }
}

void FakePage::save(const QString& path, SaveFormat format) {
    // Any format other than the two named ones is logged as "html".
    const char* kind = format == SaveFormat::CompletePage ? "complete"
                       : format == SaveFormat::SingleFile ? "single"
                                                          : "html";
    actions << QStringLiteral("save %1 %2").arg(QString::fromLatin1(kind), path);
}

void FakePage::printToPdf(const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
                          QObject* /*context*/, PrintDone done) {
    const QString orientation = layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                               : QStringLiteral("portrait");
    actions << QStringLiteral("pdf %1 %2 %3")
                   .arg(orientation, ranges.isEmpty() ? QStringLiteral("all") : ranges.toString(), path);
    bool written = false;
    if (printsPdf) {
        QFile file(path);
        // The && chain stops at the first failure, so done gets true only if the file opened, the
        // header was written and permissions became owner read/write; with printsPdf false the
        // file is never touched.
        written = file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0 &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (done) {
        done(written);
    }
}

}  // namespace qg::testing
