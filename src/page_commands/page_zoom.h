#pragma once

namespace qg::shell {
class PageProvider;
class StatusLine;
}  // namespace qg::shell

namespace qg::page_commands {

// Ctrl+plus, Ctrl+minus and Ctrl+0: the target page's zoom one step up, down or back to 100%, the status
// line telling the factor the page took. Nothing happens before a target is chosen.
class PageZoom {
public:
    PageZoom(shell::PageProvider& pages, shell::StatusLine& status) : pages_(pages), status_(status) {}

    // Up (1), down (-1) or back to 100% (0).
    void step(int direction);

private:
    shell::PageProvider& pages_;
    shell::StatusLine& status_;
};

}  // namespace qg::page_commands
