#pragma once

// A part of the program that takes its turn in the main window's start-up and shutdown sequences.
namespace qg::shell {

class ShellParticipant {
public:
    virtual ~ShellParticipant() = default;

    // Start-up step 1, before the first tab exists.
    virtual void atStartUp() {}
    // Shutdown step 1, before the notification-area icon goes.
    virtual void atShutdownBegin() {}
    // Shutdown step 3, the last one.
    virtual void atShutdownEnd() {}
};

}  // namespace qg::shell
