#pragma once

#include <QHash>
#include <QString>

// Pop-ups that the blocker kept from opening, counted per page since that page's last load began, so that
// the status bar can say how many one page tried.
namespace qg::shell {

class PopupTally {
public:
    // One more pop-up of page blocked; returns how many this page has had blocked.
    int block(const void* page);
    // page began a new load: its count starts again.
    void pageLoadStarted(const void* page) { counts_.remove(page); }
    void forget(const void* page) { counts_.remove(page); }
    int count(const void* page) const { return counts_.value(page, 0); }

    // The status bar's words for count blocked pop-ups.
    static QString statusText(int count);

private:
    QHash<const void*, int> counts_;
};

}  // namespace qg::shell
