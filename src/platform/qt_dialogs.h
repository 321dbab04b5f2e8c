/*
 * Declares the Qt implementation of the Dialogs interface. Each method blocks until its dialog
 * closes.
 */
#pragma once

#include "platform/dialogs.h"

namespace qg::platform {

// The dialogs a user sees: QMessageBox, QInputDialog and QFileDialog.
class QtDialogs final : public Dialogs {
public:
    MessageAnswer showMessage(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> askText(QWidget* parent, const QString& prompt, const QString& title,
                                   const QString& initialText) override;
    QString chooseOpenFile(QWidget* parent, const FileDialogRequest& request) override;
    // Returns an empty path on cancel; otherwise the chosen path, with the default extension when
    // it had none.
    QString chooseSaveFile(QWidget* parent, const FileDialogRequest& request) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
};

}  // namespace qg::platform
