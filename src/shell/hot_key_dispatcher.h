#pragma once

#include <QObject>

#include "platform/dialogs.h"

class QWidget;

// Every press of the four system-wide hot keys reaches this one dispatcher. Alt+F goes to the colour picker;
// F8, F9 and F10 need a current module and otherwise answer "没有模块！"; while their handler takes no keys
// (the page they act on is hidden) they do nothing.
namespace qg::shell {

enum class HotKey { F8, F9, F10, AltF };

// What F8, F9 and F10 do: implemented by the part of the program that owns the current module.
class ModuleKeyHandler {
public:
    virtual ~ModuleKeyHandler() = default;
    virtual bool hasCurrentModule() const = 0;
    // False when the keys must do nothing at all now (the handler tells the user why on the status line).
    virtual bool acceptsKeys() { return true; }
    virtual void runSteps() = 0;            // F8
    virtual void refillPrevious() = 0;      // F9
    virtual void convertAttachments() = 0;  // F10
};

// What Alt+F does: implemented by the colour picker.
class ColourPickerKeyHandler {
public:
    virtual ~ColourPickerKeyHandler() = default;
    virtual void colourPickerKey() = 0;
};

class HotKeyDispatcher : public QObject {
    Q_OBJECT
public:
    HotKeyDispatcher(platform::Dialogs& dialogs, QWidget* dialogParent, QObject* parent = nullptr);

    // The handlers are owned elsewhere and must outlive the dispatcher or be unset first (nullptr). Without
    // a module handler no module is current; without a picker Alt+F does nothing.
    void setModuleKeyHandler(ModuleKeyHandler* handler) { moduleKeys_ = handler; }
    void setColourPickerKeyHandler(ColourPickerKeyHandler* handler) { colourPicker_ = handler; }

    // Handles one press. A press that arrives while the previous one is still being handled (for example
    // while its message box is open) is dropped: a second run would interleave with the first.
    void dispatch(HotKey key);

signals:
    // Emitted for every press that was handled, before its action runs.
    void dispatched(qg::shell::HotKey key);

private:
    platform::Dialogs& dialogs_;
    QWidget* dialogParent_;
    ModuleKeyHandler* moduleKeys_ = nullptr;
    ColourPickerKeyHandler* colourPicker_ = nullptr;
    bool busy_ = false;
};

}  // namespace qg::shell
