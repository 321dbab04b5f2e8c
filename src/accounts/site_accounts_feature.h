#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "accounts/site_accounts.h"

namespace qg::shell {
class StatusLine;
struct ShellContext;
}  // namespace qg::shell

namespace qg::accounts {

class AccountBar;
class AccountList;
class UserNamePrompt;

// The site accounts of the main window: the account toolbar's buttons, the list of saved users over the tab
// area and the user-name prompt, on the window's target page. The prompt is made on first use; the list
// exists hidden from the start and is filled only when opened.
class SiteAccountsFeature : public QObject {
    Q_OBJECT
public:
    using OpenInNewTab = std::function<void(const QString& url)>;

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

private:
    void onAnswered(const QString& userName);
    // Fills the list with the users saved for the target page's site; false when its domain names none.
    bool fillList();
    // The status line says why the buttons do nothing on this page.
    void reportNoSite();

    QWidget* window_;
    shell::StatusLine& statusLine_;
    SiteAccounts accounts_;
    OpenInNewTab openInNewTab_;
    QPointer<AccountBar> bar_;
    QPointer<AccountList> list_;
    QPointer<UserNamePrompt> prompt_;
    std::optional<SiteAccounts::PendingSave> pending_;
};

}  // namespace qg::accounts
