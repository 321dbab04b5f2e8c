#pragma once

#include <QObject>
#include <functional>

#include "platform/dialogs.h"

class QWidget;

// Every press of the four system-wide hot keys reaches this one dispatcher. Alt+F goes to the colour picker;
// F8, F9 and F10 need a current module and otherwise answer "没有模块！".
namespace qg::shell {

enum class HotKey { F8, F9, F10, AltF };

// What the keys do, filled in by the parts that own those actions. An empty function does nothing; an empty
// hasCurrentModule means that no module is current.
struct HotKeyActions {
    std::function<bool()> hasCurrentModule;
    std::function<void()> runSteps;            // F8
    std::function<void()> refillPrevious;      // F9
    std::function<void()> convertAttachments;  // F10
    std::function<void()> colourPicker;        // Alt+F
};

class HotKeyDispatcher : public QObject {
    Q_OBJECT
public:
    HotKeyDispatcher(platform::Dialogs& dialogs, QWidget* dialogParent, QObject* parent = nullptr);

    HotKeyActions& actions() { return actions_; }

    // Handles one press. A press that arrives while the previous one is still being handled (for example
    // while its message box is open) is dropped: a second run would interleave with the first.
    void dispatch(HotKey key);

signals:
    // Emitted for every press that was handled, before its action runs.
    void dispatched(qg::shell::HotKey key);

private:
    platform::Dialogs& dialogs_;
    QWidget* dialogParent_;
    HotKeyActions actions_;
    bool busy_ = false;
};

}  // namespace qg::shell
