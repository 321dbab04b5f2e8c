#include "apps/quillgate_features.h"

#include <QAction>
#include <QShortcut>

#include "accounts/account_bar.h"
#include "accounts/site_accounts_feature.h"
#include "capture/colour_picker_feature.h"
#include "favorites/favorites_session.h"
#include "modules/module_manager_feature.h"
#include "modules/module_runner_feature.h"
#include "shell/main_window.h"
#include "shell/page_commands.h"
#include "shell/shell_participant.h"
#include "tools/menu_features.h"

namespace qg::apps {

// The favorites store opens in start-up step 1 and closes and compacts in shutdown steps 1 and 3.
class QuillgateFeatures::FavoritesParticipant final : public shell::ShellParticipant {
public:
    FavoritesParticipant(favorites::FavoritesSession& session, shell::MainWindow& window)
        : session_(session), window_(window) {}

    void atStartUp() override { session_.open(window_, window_.favoritesFrame()); }
    void atShutdownBegin() override { session_.closeDatabase(); }
    void atShutdownEnd() override { session_.compactDatabase(); }

private:
    favorites::FavoritesSession& session_;
    shell::MainWindow& window_;
};

QuillgateFeatures::QuillgateFeatures(shell::MainWindow& window, favorites::FavoritesSession* favorites,
                                     const tools::Launchers* launchers)
    : window_(window) {
    const shell::ShellContext context = window.context();
    if (favorites != nullptr) {
        favorites_ = std::make_unique<FavoritesParticipant>(*favorites, window);
        window.addParticipant(*favorites_);
        // Ctrl+D: the bookmark dialog for the page looked at, as in every browser.
        auto* bookmark = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), &window);
        QObject::connect(bookmark, &QShortcut::activated, &window, [favorites] {
            if (favorites::FavoritesPane* pane = favorites->pane()) {
                pane->bookmarkCurrentPage();
            }
        });
    }
    pageCommands_ = std::make_unique<shell::PageCommands>(context);
    moduleRunner_ = std::make_unique<modules::ModuleRunnerFeature>(window, currentModule_);
    menuFeatures_ =
        std::make_unique<tools::MenuFeatures>(window, launchers != nullptr ? *launchers : tools::Launchers{});
    moduleManager_ = std::make_unique<modules::ModuleManagerFeature>(context, currentModule_);
    siteAccounts_ = std::make_unique<accounts::SiteAccountsFeature>(
        context, [&window](const QString& url) { window.openInNewTab(url); });
    colourPicker_ = std::make_unique<capture::ColourPickerFeature>(context);
    if (QAction* button = siteAccounts_->bar()->colourPickerAction()) {
        button->setEnabled(true);
        QObject::connect(button, &QAction::triggered, colourPicker_.get(),
                         &capture::ColourPickerFeature::open);
    }
}

QuillgateFeatures::~QuillgateFeatures() {
    if (favorites_ != nullptr) {
        window_.removeParticipant(*favorites_);
    }
}

}  // namespace qg::apps
