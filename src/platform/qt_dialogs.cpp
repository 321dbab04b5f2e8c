/*
 * Implements the Dialogs interface with Qt's standard dialogs. Requests and enums are translated
 * into QMessageBox, QInputDialog and QFileDialog settings. What the user did is mapped back into a
 * MessageAnswer, optional text or a file path. Helpers in the anonymous namespace do the enum
 * translation and the completion of save paths.
 */
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace qg::platform {

namespace {

QMessageBox::StandardButtons standardButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only for a value outside the listed enumerators.
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer answerOf(int clicked, MessageButtons buttons) {
    switch (clicked) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        // The Cancel button also lands here: with OkCancel or YesNoCancel it gives Cancel, with
        // YesNo it gives No, and with Ok it gives Ok.
        default:
            // Escape or the close button: the safe answer of the button set.
            return buttons == MessageButtons::YesNo ? MessageAnswer::No
                   : buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                                    : MessageAnswer::Cancel;
    }
}

QString withDefaultExtension(QString path, const QString& extension) {
    if (path.isEmpty() || extension.isEmpty()) {
        return path;
    }
    // Appends the extension only when the name has no suffix: "notes" with "txt" becomes
    // notes.txt, while notes.md, and also v1.2, stay as they are.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += u'.' + extension;
    }
    return path;
}

}  // namespace

MessageAnswer QtDialogs::showMessage(QWidget* parent, const MessageRequest& request) {
    const QString title = request.title.isEmpty() ? QApplication::applicationName() : request.title;
    QMessageBox box(standardIcon(request.icon), title, request.text, standardButtons(request.buttons),
                    parent);
    // Messages quote what users and pages typed (patterns, names, addresses): never read as markup.
    box.setTextFormat(Qt::PlainText);
    if (!request.checkBoxText.isEmpty()) {
        // The check box is parented to the box and is destroyed with it when showMessage returns.
        box.setCheckBox(new QCheckBox(request.checkBoxText, &box));
    }
    const MessageAnswer answer = answerOf(box.exec(), request.buttons);
    // Written whenever the caller passed a place for it; false when the request showed no check
    // box.
    if (request.checkBoxChecked != nullptr) {
        *request.checkBoxChecked = box.checkBox() != nullptr && box.checkBox()->isChecked();
    }
    return answer;
}

std::optional<QString> QtDialogs::askText(QWidget* parent, const QString& prompt, const QString& title,
                                          const QString& initialText) {
    bool accepted = false;
    QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initialText, &accepted);
    // nullopt tells a cancelled dialog apart from an accepted empty text.
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

QString QtDialogs::chooseOpenFile(QWidget* parent, const FileDialogRequest& request) {
    // Empty when the user cancels.
    return QFileDialog::getOpenFileName(parent, request.title, request.folder, request.filter);
}

QString QtDialogs::chooseSaveFile(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultExtension);
    // Cancelling returns an empty string and leaves chosenFilter untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    if (request.chosenFilter != nullptr) {
        *request.chosenFilter = dialog.selectedNameFilter();
    }
    // The default extension is applied once more to the returned path, by withDefaultExtension's
    // rule.
    return withDefaultExtension(dialog.selectedFiles().constFirst(), request.defaultExtension);
}

QString QtDialogs::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

}  // namespace qg::platform
