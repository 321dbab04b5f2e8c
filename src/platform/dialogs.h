#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Every modal question, message and file dialog of the programs goes through this interface, so that the
// real programs show Qt dialogs and tests answer them and read their texts.
namespace qg::platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Question, Warning, Critical };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString title;  // empty: the program's own caption
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    // A check box under the text ("不再询问", say) when not empty; its state when the box closed goes to
    // checkBoxChecked.
    QString checkBoxText;
    bool* checkBoxChecked = nullptr;
};

struct FileDialogRequest {
    QString title;
    QString folder;            // starting folder or file
    QString filter;            // Qt filter text, e.g. "文本文件 (*.txt)"
    QString defaultExtension;  // without the dot; appended to a typed name that has none
    // Save dialogs: when set, receives the entry of filter that the user picked as the file type.
    QString* chosenFilter = nullptr;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer showMessage(QWidget* parent, const MessageRequest& request) = 0;

    // The text typed, or nothing when the user cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& prompt, const QString& title,
                                           const QString& initialText) = 0;

    // The chosen path, or empty text when the user cancelled.
    virtual QString chooseOpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
};

// Shorthand for the common one-button message.
MessageAnswer showMessage(Dialogs& dialogs, QWidget* parent, const QString& text, const QString& title = {},
                          MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None);

}  // namespace qg::platform
