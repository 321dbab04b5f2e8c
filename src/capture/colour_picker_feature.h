#pragma once

#include <QObject>
#include <QPointer>

#include "shell/hot_key_dispatcher.h"

namespace qg::shell {
struct ShellContext;
}

namespace qg::capture {

class ColourPickerWindow;

// The colour picker on the main window: 工具 › 屏幕取色截图 and Alt+F open its window, built on first use
// and again at the first opening after each close (every opening starts afresh with picking on).
class ColourPickerFeature : public QObject, public shell::ColourPickerKeyHandler {
    Q_OBJECT
public:
    explicit ColourPickerFeature(const shell::ShellContext& context, QObject* parent = nullptr);
    ~ColourPickerFeature() override;

    // Opens the window, or raises the open one.
    void open();
    // Alt+F: opens the window as open() does, then toggles picking.
    void colourPickerKey() override;

    // Null before the first opening; hidden while closed.
    ColourPickerWindow* window() const;

private:
    shell::HotKeyDispatcher& hotKeys_;
    QPointer<ColourPickerWindow> window_;
};

}  // namespace qg::capture
