/*
 * Carries out the account actions by asking the target page's Accounts script module for its
 * domain and cookies. The domain then picks the cookie-set file, opened with the password from
 * settings. Saving is split in two: captureLogin then storeLogin. A switch or log-out goes through
 * applySavedLogin. There applyPieces sets each cookie through the store or the page script, and
 * reloadWhenStored delays the reload until the store reports the cookies. pendingReload_ holds the
 * one outstanding wait, and a newer switch deletes it.
 */
#include "accounts/site_accounts.h"

#include <QHash>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "accounts/cookie_set_path.h"
#include "accounts/cookie_text.h"
#include "keyed/keyed_file.h"

namespace qg::accounts {

namespace {

// The browser reports stored cookies within milliseconds; a store that has said nothing for this long
// will not, and the reload goes ahead with the missing cookies named.
constexpr int kCookieGiveUpMs = 15000;

// Every call targets the Accounts module; arguments default to none.
shell::ScriptCall accountsCall(const QString& function, const QJsonArray& arguments = {}) {
    return {shell::ScriptModule::Accounts, function, arguments};
}

// The names of the expected cookies that the browser does not yet hold for url with their values.
QStringList missingNames(const shell::PageCookies& cookies, const QUrl& url,
                         const QList<QPair<QString, QString>>& expected) {
    // Both name and value must match. Expecting sid "abc" while the store still holds sid "old"
    // names "sid" as missing.
    const QList<QNetworkCookie> held = cookies.cookiesFor(url);
    QStringList missing;
    for (const auto& [name, value] : expected) {
        const bool found = std::any_of(held.begin(), held.end(), [&](const QNetworkCookie& cookie) {
            return QString::fromUtf8(cookie.name()) == name && QString::fromUtf8(cookie.value()) == value;
        });
        if (!found) {
            missing << name;
        }
    }
    return missing;
}

}  // namespace

SiteAccounts::SiteAccounts(shell::PageProvider& pages, QString cookieFolder,
                           const platform::QuillgateSettings& settings, QObject* parent)
    : QObject(parent), pages_(pages), cookieFolder_(std::move(cookieFolder)), settings_(settings) {}

SiteAccounts::PageState SiteAccounts::readState(shell::Page& page) const {
    // A page that gives no answer yields an empty domain, which cookieSetPath refuses, so the
    // action does nothing.
    const shell::ScriptResult result = page.callScriptAndWait(accountsCall(QStringLiteral("pageState")));
    if (!result.hasValue()) {
        return {};
    }
    const QVariantMap state = result.value.toMap();
    return {state.value(QStringLiteral("domain")).toString(),
            state.value(QStringLiteral("cookie")).toString()};
}

QString SiteAccounts::currentCookieSetPath() {
    shell::Page* page = pages_.targetPage();
    return page != nullptr ? cookieSetPath(cookieFolder_, readState(*page).domain) : QString();
}

QString SiteAccounts::currentDomain() {
    shell::Page* page = pages_.targetPage();
    const QString domain = page != nullptr ? readState(*page).domain : QString();
    return isCookieSetDomain(domain) ? domain : QString();
}

std::optional<SiteAccounts::PendingSave> SiteAccounts::captureLogin() {
    shell::Page* page = pages_.targetPage();
    if (page == nullptr) {
        return std::nullopt;
    }
    // The waits for the page's answers let the window run: the tab may be closed meanwhile.
    const QPointer<shell::Page> guard(page);
    const PageState state = readState(*page);
    const QString path = cookieSetPath(cookieFolder_, state.domain);
    // The guard is checked only after readState, because the page can close during its wait; page
    // is dereferenced only past this point.
    if (path.isEmpty() || guard == nullptr) {
        return std::nullopt;
    }
    return PendingSave{
        path, withHiddenCookies(cleanCookieString(state.cookie), page->cookies().cookiesFor(page->url())),
        state.domain};
}

bool SiteAccounts::storeLogin(const PendingSave& pending, const QString& userName) {
    // Checked before the old entry goes: a refused write must not cost the user a saved login.
    if (pending.path.isEmpty() || userName.trimmed().isEmpty() || pending.cookieString.isEmpty()) {
        return false;
    }
    // The delete's outcome is not checked; only the write decides the result.
    keyed::KeyedFile::deleteKey(pending.path, settings_.cookieSetPassword, cookieSetSection(), userName);
    return keyed::KeyedFile::writeValue(pending.path, settings_.cookieSetPassword, cookieSetSection(),
                                        userName, pending.cookieString);
}

std::optional<QStringList> SiteAccounts::savedUsers() {
    const QString path = currentCookieSetPath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return keyed::KeyedFile::listKeys(path, settings_.cookieSetPassword, cookieSetSection());
}

bool SiteAccounts::switchTo(const QString& userName) {
    // The saved pieces are set unchanged.
    return applySavedLogin(userName, [](const QStringList& saved) { return saved; });
}

bool SiteAccounts::logOut(const QString& userName) {
    // An unknown user reads as empty text, so there are no pieces, nothing is expected, and
    // reloadWhenStored reloads at once.
    return applySavedLogin(userName, [](const QStringList& saved) {
        QStringList blanked;
        for (const QString& piece : saved) {
            if (const std::optional<QString> logOut = logOutPiece(piece)) {
                blanked << *logOut;
            }
        }
        return blanked;
    });
}

bool SiteAccounts::applySavedLogin(const QString& userName,
                                   const std::function<QStringList(const QStringList&)>& piecesToSet) {
    shell::Page* page = pages_.targetPage();
    if (page == nullptr) {
        return false;
    }
    const QPointer<shell::Page> guard(page);
    const QString path = cookieSetPath(cookieFolder_, readState(*page).domain);
    if (path.isEmpty() || guard == nullptr) {
        return false;
    }
    const QString saved = keyed::KeyedFile::readValue(path, settings_.cookieSetPassword, cookieSetSection(),
                                                      userName, QString());
    delete pendingReload_;  // the newest switch decides what the page shows
    // Deleting the previous wait object also cancels its give-up timer, whose context it is.
    const AppliedPieces applied = applyPieces(*page, piecesToSet(splitCookieString(saved)));
    if (!applied.refusedNames.isEmpty()) {
        emit cookiesNotTaken(applied.refusedNames);
    }
    // applyPieces waits on the page script, so the page may be gone. The refusals are still
    // reported, but no reload is waited for.
    if (guard != nullptr) {
        reloadWhenStored(*page, applied.taken);
    }
    return true;
}

bool SiteAccounts::deleteUser(const QString& userName) {
    const QString path = currentCookieSetPath();
    if (path.isEmpty()) {
        return false;
    }
    // This returns true even when the file held no such entry.
    keyed::KeyedFile::deleteKey(path, settings_.cookieSetPassword, cookieSetSection(), userName);
    return true;
}

QString SiteAccounts::siteInformationAddress() {
    shell::Page* page = pages_.targetPage();
    if (page == nullptr || settings_.makerSite.isEmpty()) {
        return {};
    }
    const QString domain = readState(*page).domain;
    // The domain is appended as it stands. isCookieSetDomain has limited it to letters, digits,
    // "-", "." or a bracketed IPv6 address.
    return isCookieSetDomain(domain) ? settings_.makerSite + QStringLiteral("/tool/?url=") + domain
                                     : QString();
}

SiteAccounts::AppliedPieces SiteAccounts::applyPieces(shell::Page& page, const QStringList& pieces) {
    const QUrl url = page.url();
    // The hash is keyed by name, so of two HttpOnly cookies sharing a name only the last one
    // reported is rewritten.
    QHash<QString, QNetworkCookie> hidden;
    for (const QNetworkCookie& cookie : page.cookies().cookiesFor(url)) {
        if (cookie.isHttpOnly()) {
            hidden.insert(QString::fromUtf8(cookie.name()), cookie);
        }
    }

    AppliedPieces applied;
    QJsonArray forPage;
    QStringList forPageTexts;
    for (const QString& piece : pieces) {
        const QString name = cookieName(piece);
        const auto found = hidden.constFind(name);
        // A piece without a name always goes to the page script.
        if (name.isEmpty() || found == hidden.constEnd()) {
            forPage.append(piece);
            forPageTexts << piece;
            continue;
        }
        // Rewritten in place: same domain, path and flags. A host-only cookie is given back without a
        // domain, or the store would widen it to the domain's subdomains.
        if (!cookieStoreTakes(name, cookieValue(piece))) {
            applied.refusedNames << name;
            continue;
        }
        QNetworkCookie cookie = *found;
        cookie.setValue(cookieValue(piece).toUtf8());
        if (!cookie.domain().startsWith(u'.')) {
            cookie.setDomain(QString());
        }
        page.cookies().setCookie(cookie, url);
        // Recorded with its value, because the reload waits for exactly this pair.
        applied.taken.append({name, cookieValue(piece)});
    }

    if (!forPage.isEmpty()) {
        const shell::ScriptResult result =
            page.callScriptAndWait(accountsCall(QStringLiteral("setCookies"), QJsonArray{forPage}));
        // The answer is one boolean per piece, by index. For "a=1" and "b=2" with [true, false], a
        // is taken and b refused; with no answer, every piece is refused.
        const QVariantList accepted = result.hasValue() ? result.value.toList() : QVariantList();
        for (qsizetype i = 0; i < forPageTexts.size(); ++i) {
            const QString name = cookieName(forPageTexts.at(i));
            if (i < accepted.size() && accepted.at(i).toBool() && !name.isEmpty()) {
                applied.taken.append({name, cookieValue(forPageTexts.at(i))});
            } else {
                // A nameless piece is reported by its whole text.
                applied.refusedNames << (name.isEmpty() ? forPageTexts.at(i) : name);
            }
        }
    }
    return applied;
}

void SiteAccounts::reloadWhenStored(shell::Page& page, const QList<CookiePair>& expected) {
    const QUrl url = page.url();
    // When every expected pair is already held, or nothing is expected, the page reloads at once.
    if (missingNames(page.cookies(), url, expected).isEmpty()) {
        page.reload();
        return;
    }
    // The browser stores cookies on its own time; a reload that overtook one would land half logged in.
    auto* wait = new QObject(this);
    // This replaces any earlier wait; applySavedLogin has already deleted that one.
    pendingReload_ = wait;
    const QPointer<shell::Page> target(&page);
    // finish acts once per wait. The first call clears pendingReload_, so a second report or the
    // timer finds it changed, as does a wait already replaced by a newer switch.
    const auto finish = [this, wait, target](const QStringList& missing) {
        if (pendingReload_ != wait) {
            return;  // already finished
        }
        pendingReload_ = nullptr;
        wait->deleteLater();
        if (target == nullptr) {
            return;
        }
        if (!missing.isEmpty()) {
            emit cookiesNotTaken(missing);
        }
        target->reload();
    };
    page.cookies().watchChanges(wait, [finish, target, url, expected] {
        if (target == nullptr) {
            // When the page is gone, finish only ends the wait, and nothing is reported or
            // reloaded.
            finish({});
        } else if (missingNames(target->cookies(), url, expected).isEmpty()) {
            finish({});
        }
    });
    // After 15 seconds the reload goes ahead anyway, naming whatever is still missing.
    QTimer::singleShot(kCookieGiveUpMs, wait, [finish, target, url, expected] {
        finish(target != nullptr ? missingNames(target->cookies(), url, expected) : QStringList());
    });
}

}  // namespace qg::accounts
