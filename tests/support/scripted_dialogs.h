#pragma once

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/dialogs.h"

namespace qg::testing {

// Dialogs answered from queues that a test fills beforehand; every message shown is recorded.
// A one-button message needs no answer (it gives Ok). A question, text or file dialog that meets an empty
// queue fails the test, naming the dialog, and is then cancelled (Cancel / No, no text, no path): a test
// that expects the user to cancel queues that answer (MessageAnswer::Cancel, std::nullopt, an empty path).
class ScriptedDialogs final : public platform::Dialogs {
public:
    QQueue<platform::MessageAnswer> messageAnswers;
    // The state a message's check box is left in; none queued leaves it unchecked.
    QQueue<bool> checkBoxAnswers;
    QQueue<std::optional<QString>> textAnswers;
    QQueue<QString> fileAnswers;  // open, save and folder dialogs share this queue
    // The file type picked in a save dialog that asks for one; none queued picks none (empty text).
    QQueue<QString> fileTypeAnswers;

    QList<platform::MessageRequest> messages;  // every message shown, in order
    // Runs while a message is shown, before it is answered: what happens while the user reads it.
    std::function<void(const platform::MessageRequest&)> whileMessageShown;
    QStringList textPrompts;
    QList<platform::FileDialogRequest> fileRequests;
    QStringList folderTitles;

    platform::MessageAnswer showMessage(QWidget* parent, const platform::MessageRequest& request) override;
    std::optional<QString> askText(QWidget* parent, const QString& prompt, const QString& title,
                                   const QString& initialText) override;
    QString chooseOpenFile(QWidget* parent, const platform::FileDialogRequest& request) override;
    QString chooseSaveFile(QWidget* parent, const platform::FileDialogRequest& request) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;

    // The texts of the messages shown, in order.
    QStringList messageTexts() const;

private:
    QString nextPath(const char* kind, const QString& title);
};

}  // namespace qg::testing
