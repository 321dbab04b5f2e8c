#pragma once

#include <QString>

// A part of the program that takes its turn in the main window's start-up and shutdown sequences.
namespace qg::shell {

class ShellParticipant {
public:
    virtual ~ShellParticipant() = default;

    // Start-up step 1, before the first tab exists.
    virtual void atStartUp() {}
    // Start-up step 3, just before the first tab opens address; not taken when the first tab's browser was
    // made before the window, whose maker does what the page needs.
    virtual void atFirstTabOpening(const QString& address) { Q_UNUSED(address) }
    // Once the first tab's page is on its way (or a few seconds have passed), before the maker's site is
    // read: what a crashed run left behind is offered here. Not once the window has closed.
    virtual void atFirstPageLoading() {}
    // Shutdown step 1, before the notification-area icon goes.
    virtual void atShutdownBegin() {}
    // Shutdown step 3, the last one.
    virtual void atShutdownEnd() {}
};

}  // namespace qg::shell
