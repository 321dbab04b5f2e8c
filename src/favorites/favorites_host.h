#pragma once

#include <QString>

namespace qg::favorites {

// What the favorites pane needs of the browser window it lives in.
class FavoritesHost {
public:
    virtual ~FavoritesHost() = default;
    virtual void openInNewTab(const QString& url) = 0;
    virtual QString currentPageTitle() const = 0;
    virtual QString currentPageUrl() const = 0;
    // The pane's "×": the window hides the frame holding the pane and releases its "收藏夹" toolbar button.
    virtual void closeFavoritesPane() {}
};

}  // namespace qg::favorites
