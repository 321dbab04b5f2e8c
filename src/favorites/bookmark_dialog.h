#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace qg::platform {
class Dialogs;
}

namespace qg::favorites {

class FavoritesStore;

// The dialog "书签" that adds a link to a category ("添加到收藏夹") or changes a link's name and address.
// Every message goes through the dialogs interface; the dialog stays open after a message that asks the
// user to correct the input.
class BookmarkDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Change };

    struct Setup {
        Mode mode = Mode::Add;
        QString category;       // the category a new link goes to
        QString title;          // prefill; in Change mode the link's name before the change
        QString address;        // prefill; in Change mode the link's address before the change
        QStringList linkNames;  // every link name, for the duplicate check of a new link
    };

    BookmarkDialog(const Setup& setup, FavoritesStore& store, platform::Dialogs& dialogs,
                   QWidget* parent = nullptr);

    QLineEdit* titleEdit() const { return titleEdit_; }
    QLineEdit* addressEdit() const { return addressEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

private:
    void onOk();
    void addLink();
    void changeLink();
    bool isLinkName(const QString& title) const;

    Setup setup_;
    FavoritesStore& store_;
    platform::Dialogs& dialogs_;
    QLineEdit* titleEdit_;
    QLineEdit* addressEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace qg::favorites
