#include "accounts/site_accounts_feature.h"

#include <QListWidgetItem>
#include <QToolBar>
#include <QWebEngineProfile>
#include <utility>

#include "accounts/account_bar.h"
#include "accounts/account_list.h"
#include "accounts/identity_logins.h"
#include "accounts/user_name_prompt.h"
#include "platform/app_paths.h"
#include "shell/drop_down_tool_button.h"
#include "shell/identity_profiles.h"
#include "shell/shell_context.h"

namespace qg::accounts {

SiteAccountsFeature::SiteAccountsFeature(const shell::ShellContext& context, OpenInNewTab openInNewTab,
                                         QObject* parent)
    : QObject(parent),
      window_(context.window),
      statusLine_(context.statusLine),
      accounts_(context.pages, platform::programPath(QStringLiteral("Data/Cook")), context.settings),
      pages_(context.pages),
      identities_(context.identities),
      openInNewTab_(std::move(openInNewTab)) {
    if (identities_ != nullptr) {
        identityLogins_ = new IdentityLogins(*identities_, platform::programPath(QStringLiteral("Data/Cook")),
                                             context.settings, this);
    }
    bar_ = new AccountBar(context.accountToolbar);
    connect(bar_, &AccountBar::saveClicked, this, &SiteAccountsFeature::save);
    connect(bar_, &AccountBar::listArrowClicked, this, &SiteAccountsFeature::toggleList);
    connect(bar_, &AccountBar::logOutClicked, this, &SiteAccountsFeature::logOut);
    connect(bar_, &AccountBar::siteInformationClicked, this, &SiteAccountsFeature::openSiteInformation);
    shell::StatusLine& statusLine = context.statusLine;
    connect(&accounts_, &SiteAccounts::cookiesNotTaken, this, [&statusLine](const QStringList& names) {
        statusLine.showStatusText(QStringLiteral("有 cookie 未能写入：") + names.join(QStringLiteral("、")));
    });

    // Over the tab area, whose place in the window is the tab strip's.
    QWidget* tabArea =
        window_ != nullptr ? window_->findChild<QWidget*>(QStringLiteral("标签选择夹")) : nullptr;
    list_ = new AccountList(tabArea != nullptr ? tabArea : window_);
    connect(list_, &AccountList::switchRequested, this, &SiteAccountsFeature::switchToSelected);
    connect(list_, &AccountList::deleteRequested, this, &SiteAccountsFeature::deleteSelected);
    connect(list_, &AccountList::openInNewTabRequested, this, &SiteAccountsFeature::openInIdentity);
    list_->setToggleButton(bar_->userButton());
}

SiteAccountsFeature::~SiteAccountsFeature() = default;

AccountBar* SiteAccountsFeature::bar() const {
    return bar_;
}

AccountList* SiteAccountsFeature::list() const {
    return list_;
}

UserNamePrompt* SiteAccountsFeature::prompt() const {
    return prompt_;
}

void SiteAccountsFeature::save() {
    if (prompt_ != nullptr && prompt_->isVisible()) {
        return;
    }
    pendingIdentity_ = targetIdentity();
    pending_ = accounts_.captureLogin();
    if (!pending_) {
        reportNoSite();
        return;
    }
    if (prompt_ == nullptr) {
        prompt_ = new UserNamePrompt(window_);
        connect(prompt_, &UserNamePrompt::answered, this, &SiteAccountsFeature::onAnswered);
    }
    prompt_->ask();
}

void SiteAccountsFeature::onAnswered(const QString& userName) {
    const bool stored = pending_ && accounts_.storeLogin(*pending_, userName);
    if (stored && pendingIdentity_ != nullptr && identities_ != nullptr) {
        // The identity now is the user its login was saved as, and follows that entry.
        identities_->rename(pendingIdentity_, {pending_->domain, userName});
        identityLogins_->adoptSavedLogin(pendingIdentity_);
    }
    pending_.reset();
    pendingIdentity_ = nullptr;
    if (stored && list_ != nullptr && list_->isVisible()) {
        fillList();  // the open list shows the user just saved
    }
}

bool SiteAccountsFeature::fillList() {
    const std::optional<QStringList> users = accounts_.savedUsers();
    if (!users || list_ == nullptr) {
        return false;
    }
    list_->clear();
    list_->addItems(*users);
    return true;
}

void SiteAccountsFeature::reportNoSite() {
    statusLine_.showStatusText(
        QStringLiteral("当前网页没有网站域名（空白页或本地文件），用户管理对它不起作用"));
}

void SiteAccountsFeature::toggleList() {
    if (list_ == nullptr) {
        return;
    }
    if (list_->isHidden()) {
        if (!fillList()) {
            reportNoSite();  // a page whose domain names no cookie-set file
            return;
        }
        // W - 205, H - 161 of the window's client size, in the tab area: just above the account toolbar.
        const QWidget* client = list_->parentWidget()->parentWidget();
        const QSize size = client != nullptr ? client->size() : list_->parentWidget()->size();
        list_->setGeometry(size.width() - 205, size.height() - 161, 100, 100);
        list_->show();
        list_->raise();
    } else {
        list_->hide();
    }
}

QWebEngineProfile* SiteAccountsFeature::targetIdentity() const {
    if (identities_ == nullptr) {
        return nullptr;
    }
    QWebEngineProfile* profile = shell::IdentityProfiles::profileOf(pages_.targetPage());
    return profile != nullptr && identities_->identityOf(profile) ? profile : nullptr;
}

void SiteAccountsFeature::switchToSelected(const QString& userName) {
    const QPointer<QWebEngineProfile> identity = targetIdentity();
    QString domain;
    if (identity != nullptr) {
        domain = accounts_.currentDomain();
        // What the switch sets is the other user's login, not a renewal of this one's.
        identities_->setFollowing(identity, false);
    }
    const bool switched = accounts_.switchTo(userName);
    if (identity != nullptr) {
        if (switched && !domain.isEmpty()) {
            identities_->rename(identity, {domain, userName});
        }
        identityLogins_->adoptSavedLogin(identity);
    }
    if (switched && list_ != nullptr) {
        list_->hide();
    }
}

void SiteAccountsFeature::openInIdentity(const QString& userName) {
    if (identities_ == nullptr || !openInNewTab_ || userName.isEmpty()) {
        return;
    }
    shell::Page* page = pages_.targetPage();
    const QString domain = accounts_.currentDomain();
    if (page == nullptr || domain.isEmpty()) {
        reportNoSite();
        return;
    }
    if (list_ != nullptr) {
        list_->hide();
    }
    const QUrl address = page->url();
    // The identity is brought up only once the tab has room: an open one that was logged out would be
    // logged in again.
    QWebEngineProfile* profile = nullptr;
    const bool opened = openInNewTab_(address.toString(), [&] {
        return profile = identities_->profileFor({domain, userName}, address);
    });
    if (!opened && profile != nullptr) {
        identities_->release(profile);  // an identity no tab took ends at once
    }
}

void SiteAccountsFeature::logOut() {
    // The first user saved for this site, whether or not the list was ever opened, and whichever site
    // filled it last.
    const std::optional<QStringList> users = accounts_.savedUsers();
    if (!users) {
        reportNoSite();
        return;
    }
    // An identity logs out of its own user, and leaves that user's saved entry as it was.
    if (QWebEngineProfile* identity = targetIdentity()) {
        identities_->setFollowing(identity, false);
        accounts_.logOut(identities_->identityOf(identity)->user);
        return;
    }
    accounts_.logOut(users->value(0));
}

void SiteAccountsFeature::deleteSelected() {
    QListWidgetItem* selected = list_ != nullptr ? list_->currentItem() : nullptr;
    if (selected == nullptr || !selected->isSelected()) {
        return;
    }
    if (accounts_.deleteUser(selected->text())) {
        delete list_->takeItem(list_->row(selected));
    }
}

void SiteAccountsFeature::openSiteInformation() {
    const QString address = accounts_.siteInformationAddress();
    if (address.isEmpty()) {
        if (accounts_.currentCookieSetPath().isEmpty()) {
            reportNoSite();
        }
        return;
    }
    if (openInNewTab_) {
        openInNewTab_(address, {});
    }
}

}  // namespace qg::accounts
