#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEngineProfile>
#include <functional>
#include <optional>

#include "accounts/site_accounts.h"

namespace qg::shell {
class IdentityProfiles;
class StatusLine;
struct ShellContext;
}  // namespace qg::shell

namespace qg::accounts {

class AccountBar;
class AccountList;
class IdentityLogins;
class UserNamePrompt;

// The site accounts of the main window: the account toolbar's buttons, the list of saved users over the tab
// area and the user-name prompt, on the window's target page. The prompt is made on first use; the list
// exists hidden from the start and is filled only when opened.
//
// A saved user also opens in a tab of its own (an identity, see shell::IdentityProfiles). On an identity's
// page the toolbar acts on that identity: saving stores its login (and the identity becomes the user saved),
// logging out blanks its cookies only, switching makes it the chosen user.
class SiteAccountsFeature : public QObject {
    Q_OBJECT
public:
    // Opens url in a new tab, in the profile that profileFor gives (none given, or null: the ordinary
    // one); false when the tab limit refused it, in which case profileFor was never asked.
    using ProfileFor = std::function<QWebEngineProfile*()>;
    using OpenInNewTab = std::function<bool(const QString& url, const ProfileFor& profileFor)>;

    // openInNewTab is the window's one way of opening an address in a new tab.
    SiteAccountsFeature(const shell::ShellContext& context, OpenInNewTab openInNewTab,
                        QObject* parent = nullptr);
    ~SiteAccountsFeature() override;

    AccountBar* bar() const;
    AccountList* list() const;
    // Null until the first save asks for a name.
    UserNamePrompt* prompt() const;
    SiteAccounts& accounts() { return accounts_; }

    void save();
    void toggleList();
    void switchToSelected(const QString& userName);
    void logOut();
    void deleteSelected();
    void openSiteInformation();
    // Opens the target page's address in a new tab of userName's identity.
    void openInIdentity(const QString& userName);

private:
    void onAnswered(const QString& userName);
    // Fills the list with the users saved for the target page's site; false when its domain names none.
    bool fillList();
    // The status line says why the buttons do nothing on this page.
    void reportNoSite();
    // The identity's profile of the target page; null for an ordinary page.
    QWebEngineProfile* targetIdentity() const;

    QWidget* window_;
    shell::StatusLine& statusLine_;
    SiteAccounts accounts_;
    shell::PageProvider& pages_;
    shell::IdentityProfiles* identities_;
    IdentityLogins* identityLogins_ = nullptr;
    OpenInNewTab openInNewTab_;
    QPointer<AccountBar> bar_;
    QPointer<AccountList> list_;
    QPointer<UserNamePrompt> prompt_;
    std::optional<SiteAccounts::PendingSave> pending_;
    QPointer<QWebEngineProfile> pendingIdentity_;  // the identity whose login the pending save holds
};

}  // namespace qg::accounts
