/*
 * Stands in for the dialog interface in tests: each dialog records its request in the matching
 * public list and takes its answer from a queue the test filled. Open, save and folder dialogs all
 * go through nextPath, so they draw on the one fileAnswers queue in the order they appear. When a
 * dialog that needs an answer finds its queue empty, it records a gtest failure and returns the
 * cancelling value, so the code under test keeps running.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace qg::testing {

using platform::MessageAnswer;
using platform::MessageButtons;

MessageAnswer ScriptedDialogs::showMessage(QWidget*, const platform::MessageRequest& request) {
    messages.append(request);
    // The hook runs after the request is recorded, so it sees this message in messages, and before
    // any queue is read, so it can still queue the answer.
    if (whileMessageShown) {
        whileMessageShown(request);
    }
    // With nothing queued the box is set false, and the && keeps dequeue from running on an empty
    // queue.
    if (request.checkBoxChecked != nullptr) {
        *request.checkBoxChecked = !checkBoxAnswers.isEmpty() && checkBoxAnswers.dequeue();
    }
    if (!messageAnswers.isEmpty()) {
        return messageAnswers.dequeue();
    }
    if (request.buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    ADD_FAILURE() << "unexpected question (no answer queued): " << request.text.toStdString();
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
}

std::optional<QString> ScriptedDialogs::askText(QWidget*, const QString& prompt, const QString& title,
                                                const QString&) {
    textPrompts.append(prompt);
    if (textAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected text dialog (no answer queued): " << title.toStdString() << ": "
                      << prompt.toStdString();
        return std::nullopt;
    }
    return textAnswers.dequeue();
}

QString ScriptedDialogs::chooseOpenFile(QWidget*, const platform::FileDialogRequest& request) {
    fileRequests.append(request);
    return nextPath("open-file", request.title);
}

QString ScriptedDialogs::chooseSaveFile(QWidget*, const platform::FileDialogRequest& request) {
    fileRequests.append(request);
    if (request.chosenFilter != nullptr) {
        *request.chosenFilter = fileTypeAnswers.isEmpty() ? QString() : fileTypeAnswers.dequeue();
    }
    return nextPath("save-file", request.title);
}

QString ScriptedDialogs::chooseFolder(QWidget*, const QString& title, const QString&) {
    folderTitles.append(title);
    return nextPath("folder", title);
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const auto& message : messages) {
        texts.append(message.text);
    }
    return texts;
}

QString ScriptedDialogs::nextPath(const char* kind, const QString& title) {
    if (fileAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected " << kind << " dialog (no answer queued): " << title.toStdString();
        return {};
    }
    return fileAnswers.dequeue();
}

}  // namespace qg::testing
