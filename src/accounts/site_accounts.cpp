#include "accounts/site_accounts.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <utility>

#include "accounts/cookie_set_path.h"
#include "accounts/cookie_text.h"
#include "accounts/keyed_file.h"

namespace qg::accounts {

namespace {

// How long a reload waits for the browser to report the cookies just set, and how often it looks.
constexpr int kCookieWaitMs = 2000;
constexpr int kCookiePollMs = 20;

shell::ScriptCall accountsCall(const QString& function, const QJsonArray& arguments = {}) {
    return {shell::ScriptModule::Accounts, function, arguments};
}

bool holdsAll(const shell::PageCookies& cookies, const QUrl& url,
              const QList<QPair<QString, QString>>& expected) {
    const QList<QNetworkCookie> held = cookies.cookiesFor(url);
    for (const auto& [name, value] : expected) {
        bool found = false;
        for (const QNetworkCookie& cookie : held) {
            if (QString::fromUtf8(cookie.name()) == name && QString::fromUtf8(cookie.value()) == value) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

}  // namespace

SiteAccounts::SiteAccounts(shell::PageProvider& pages, QString cookieFolder,
                           const platform::QuillgateSettings& settings, QObject* parent)
    : QObject(parent), pages_(pages), cookieFolder_(std::move(cookieFolder)), settings_(settings) {}

SiteAccounts::PageState SiteAccounts::readState(shell::Page& page) const {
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

std::optional<SiteAccounts::PendingSave> SiteAccounts::captureLogin() {
    shell::Page* page = pages_.targetPage();
    if (page == nullptr) {
        return std::nullopt;
    }
    // The waits for the page's answers let the window run: the tab may be closed meanwhile.
    const QPointer<shell::Page> guard(page);
    const PageState state = readState(*page);
    const QString path = cookieSetPath(cookieFolder_, state.domain);
    if (path.isEmpty() || guard == nullptr) {
        return std::nullopt;
    }
    return PendingSave{
        path, withHiddenCookies(cleanCookieString(state.cookie), page->cookies().cookiesFor(page->url()))};
}

bool SiteAccounts::storeLogin(const PendingSave& pending, const QString& userName) {
    // Checked before the old entry goes: a refused write must not cost the user a saved login.
    if (pending.path.isEmpty() || userName.trimmed().isEmpty() || pending.cookieString.isEmpty()) {
        return false;
    }
    KeyedFile::deleteKey(pending.path, settings_.cookieSetPassword, cookieSetSection(), userName);
    return KeyedFile::writeValue(pending.path, settings_.cookieSetPassword, cookieSetSection(), userName,
                                 pending.cookieString);
}

std::optional<QStringList> SiteAccounts::savedUsers() {
    const QString path = currentCookieSetPath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return KeyedFile::listKeys(path, settings_.cookieSetPassword, cookieSetSection());
}

bool SiteAccounts::switchTo(const QString& userName) {
    return applySavedLogin(userName, [](const QStringList& saved) { return saved; });
}

bool SiteAccounts::logOut(const QString& userName) {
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
    const QString saved =
        KeyedFile::readValue(path, settings_.cookieSetPassword, cookieSetSection(), userName, QString());
    const QList<CookiePair> taken = applyPieces(*page, piecesToSet(splitCookieString(saved)));
    if (guard != nullptr) {
        reloadWhenStored(*page, taken);
    }
    return true;
}

bool SiteAccounts::deleteUser(const QString& userName) {
    const QString path = currentCookieSetPath();
    if (path.isEmpty()) {
        return false;
    }
    KeyedFile::deleteKey(path, settings_.cookieSetPassword, cookieSetSection(), userName);
    return true;
}

QString SiteAccounts::siteInformationAddress() {
    shell::Page* page = pages_.targetPage();
    if (page == nullptr || settings_.makerSite.isEmpty()) {
        return {};
    }
    const QString domain = readState(*page).domain;
    return isCookieSetDomain(domain) ? settings_.makerSite + QStringLiteral("/tool/?url=") + domain
                                     : QString();
}

QList<SiteAccounts::CookiePair> SiteAccounts::applyPieces(shell::Page& page, const QStringList& pieces) {
    const QUrl url = page.url();
    QHash<QString, QNetworkCookie> hidden;
    for (const QNetworkCookie& cookie : page.cookies().cookiesFor(url)) {
        if (cookie.isHttpOnly()) {
            hidden.insert(QString::fromUtf8(cookie.name()), cookie);
        }
    }

    QList<CookiePair> taken;
    QJsonArray forPage;
    QStringList forPageTexts;
    for (const QString& piece : pieces) {
        const QString name = cookieName(piece);
        const auto found = hidden.constFind(name);
        if (name.isEmpty() || found == hidden.constEnd()) {
            forPage.append(piece);
            forPageTexts << piece;
            continue;
        }
        // Rewritten in place: same domain, path and flags. A host-only cookie is given back without a
        // domain, or the store would widen it to the domain's subdomains.
        QNetworkCookie cookie = *found;
        cookie.setValue(cookieValue(piece).toUtf8());
        if (!cookie.domain().startsWith(u'.')) {
            cookie.setDomain(QString());
        }
        page.cookies().setCookie(cookie, url);
        taken.append({name, cookieValue(piece)});
    }

    if (!forPage.isEmpty()) {
        const shell::ScriptResult result =
            page.callScriptAndWait(accountsCall(QStringLiteral("setCookies"), QJsonArray{forPage}));
        const QVariantList accepted = result.hasValue() ? result.value.toList() : QVariantList();
        for (qsizetype i = 0; i < forPageTexts.size() && i < accepted.size(); ++i) {
            const QString name = cookieName(forPageTexts.at(i));
            if (accepted.at(i).toBool() && !name.isEmpty()) {
                taken.append({name, cookieValue(forPageTexts.at(i))});
            }
        }
    }
    return taken;
}

void SiteAccounts::reloadWhenStored(shell::Page& page, const QList<CookiePair>& expected) {
    const QUrl url = page.url();
    if (holdsAll(page.cookies(), url, expected)) {
        page.reload();
        return;
    }
    // The browser stores cookies on its own time; a reload that overtook them would show the old login.
    auto* poll = new QTimer(this);
    poll->setInterval(kCookiePollMs);
    const QPointer<shell::Page> target(&page);
    const QDeadlineTimer deadline(kCookieWaitMs);
    connect(poll, &QTimer::timeout, this, [poll, target, url, expected, deadline] {
        if (target == nullptr) {
            poll->deleteLater();
            return;
        }
        if (holdsAll(target->cookies(), url, expected) || deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            target->reload();
        }
    });
    poll->start();
}

}  // namespace qg::accounts
