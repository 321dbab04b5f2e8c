#include "scripted_dialogs.h"

namespace qg::testing {

using platform::MessageAnswer;
using platform::MessageButtons;

MessageAnswer ScriptedDialogs::showMessage(QWidget*, const platform::MessageRequest& request) {
    messages.append(request);
    if (!messageAnswers.isEmpty()) {
        return messageAnswers.dequeue();
    }
    switch (request.buttons) {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Cancel;
    }
}

std::optional<QString> ScriptedDialogs::askText(QWidget*, const QString& prompt, const QString&, const QString&) {
    textPrompts.append(prompt);
    return textAnswers.isEmpty() ? std::nullopt : textAnswers.dequeue();
}

QString ScriptedDialogs::chooseOpenFile(QWidget*, const platform::FileDialogRequest& request) {
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::chooseSaveFile(QWidget*, const platform::FileDialogRequest& request) {
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::chooseFolder(QWidget*, const QString& title, const QString&) {
    folderTitles.append(title);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const auto& message : messages) {
        texts.append(message.text);
    }
    return texts;
}

}  // namespace qg::testing
