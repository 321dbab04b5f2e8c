#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/settings.h"
#include "shell/page.h"

// The account actions of the account toolbar on the target page, without any window: saving the page's
// login under a user name, listing, switching, logging out and deleting saved users of the page's site,
// and the address of the site-information page. Every action reads the page's domain afresh; a domain that
// cannot name a cookie-set file makes the action do nothing.
//
// Cookies that page scripts cannot see (HttpOnly) are read, set back and blanked through the browser's
// cookie store; the others through the page, as document.cookie assignments. A saved login stays one
// "name=value;name=value" text, whichever way its pieces were read.
namespace qg::accounts {

class SiteAccounts : public QObject {
    Q_OBJECT
public:
    // cookieFolder holds the cookie-set files (Data/Cook). The cookie-set password and the maker's site are
    // read from settings at each use; settings must outlive the object.
    SiteAccounts(shell::PageProvider& pages, QString cookieFolder,
                 const platform::QuillgateSettings& settings, QObject* parent = nullptr);

    // What saving read before the user name is asked for: the file and the login to store.
    struct PendingSave {
        QString path;
        QString cookieString;
        QString domain;
    };

    // The first half of saving: the target page's login and its site's file; nothing when there is no
    // target page or its domain names no file.
    std::optional<PendingSave> captureLogin();
    // The second half: stores the login under userName as the section's last entry, replacing an earlier
    // entry of that name. Nothing changes for an empty (or blank) name or an empty login, so an earlier
    // entry is never lost to a page without cookies. True when the entry was written.
    bool storeLogin(const PendingSave& pending, const QString& userName);

    // The users saved for the target page's site, in file order; nothing when its domain names no file.
    std::optional<QStringList> savedUsers();

    // Sets the saved login of userName into the target page and reloads it once the browser holds every
    // cookie it took; those it refused are named by cookiesNotTaken. False when nothing was done (no page, a
    // refused domain).
    bool switchTo(const QString& userName);
    // Blanks the cookies of userName's saved login in the target page and reloads it; an unknown user
    // only reloads. False when nothing was done.
    bool logOut(const QString& userName);
    // Removes userName's entry from the target site's file. False when nothing was done (no page, a refused
    // domain); true also when the file held no such entry.
    bool deleteUser(const QString& userName);

    // The maker's site-information page for the target page's domain; empty when there is none.
    QString siteInformationAddress();

    // The file of the target page's site; empty when there is no target page or its domain names none.
    QString currentCookieSetPath();
    // The target page's domain when it names a cookie-set file; empty otherwise.
    QString currentDomain();

signals:
    // Cookies of a switch or log-out that the page or the browser refused, or that the browser had not
    // reported as stored when the reload could wait no longer (by name).
    void cookiesNotTaken(const QStringList& names);

private:
    using CookiePair = QPair<QString, QString>;  // name, value

    // The target page's document domain and cookie string, empty when the page does not answer.
    struct PageState {
        QString domain;
        QString cookie;
    };
    PageState readState(shell::Page& page) const;
    struct AppliedPieces {
        QList<CookiePair> taken;  // what the reload waits for
        QStringList refusedNames;
    };
    // Sets each piece into page: through the cookie store where the page holds an HttpOnly cookie of that
    // name, through the page otherwise; a refused piece does not stop the others. page may be gone when
    // this returns.
    AppliedPieces applyPieces(shell::Page& page, const QStringList& pieces);
    // Reloads page as soon as the browser reports that it holds every expected cookie for the page's
    // address; an earlier switch still waiting is dropped.
    void reloadWhenStored(shell::Page& page, const QList<CookiePair>& expected);
    // Reads userName's saved cookies for the target page's site, sets the pieces piecesToSet makes of them
    // and reloads; false when there is no target page or its domain names no file.
    bool applySavedLogin(const QString& userName,
                         const std::function<QStringList(const QStringList&)>& piecesToSet);

    shell::PageProvider& pages_;
    QString cookieFolder_;
    const platform::QuillgateSettings& settings_;
    QPointer<QObject> pendingReload_;  // the wait of the last switch or log-out, while it lasts
};

}  // namespace qg::accounts
