#pragma once

#include <memory>

#include "shell/shell_context.h"

class QWebEngineProfile;

namespace qg::shell {

// The hidden pages of a web profile, through the page interface.
class ProfileHiddenPages final : public HiddenPages {
public:
    explicit ProfileHiddenPages(QWebEngineProfile* profile) : profile_(profile) {}

    std::unique_ptr<Page> makeInertPage() override;

private:
    QWebEngineProfile* profile_;
};

}  // namespace qg::shell
