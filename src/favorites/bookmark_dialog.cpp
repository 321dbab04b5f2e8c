/*
 * Dialog that adds a link to a category or changes an existing link's name and address, laid out
 * at fixed positions in a fixed client size. OK goes to addLink or changeLink according to the
 * setup's mode. Each one checks the two fields in turn, asks for confirmation, then writes to the
 * store. A failed check either closes the dialog through reject or shows a message and returns
 * with the dialog still open for correction; only a successful write ends in accept.
 */
#include "favorites/bookmark_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/gbk_text.h"
#include "favorites/favorites_icons.h"
#include "favorites/favorites_store.h"
#include "platform/dialogs.h"

namespace qg::favorites {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// The window's outer size is 380 x 195; with a common window frame that leaves this client area.
constexpr QSize kClientSize(374, 166);
// The offset from the owner window's top-left corner, or from the screen origin when there is no
// parent.
constexpr QPoint kOffsetFromOwner(50, 50);

}  // namespace

BookmarkDialog::BookmarkDialog(const Setup& setup, FavoritesStore& store, platform::Dialogs& dialogs,
                               QWidget* parent)
    : QDialog(parent), setup_(setup), store_(store), dialogs_(dialogs) {
    setObjectName(QStringLiteral("BookmarkDialog"));
    setWindowTitle(setup.mode == Mode::Add ? QStringLiteral("添加到收藏夹") : QStringLiteral("书签"));
    setFixedSize(kClientSize);
    if (parent != nullptr) {
        // Placed relative to the frame of the parent's top-level window, not the parent widget
        // itself.
        move(parent->window()->frameGeometry().topLeft() + kOffsetFromOwner);
    } else {
        move(kOffsetFromOwner);
    }

    auto* picture = new QLabel(this);
    picture->setPixmap(bookmarkPicture());
    picture->setGeometry(8, 8, 32, 32);

    auto* titleLabel = new QLabel(QStringLiteral("标题："), this);
    titleLabel->setGeometry(44, 19, 38, 16);
    titleEdit_ = new QLineEdit(setup.title, this);
    titleEdit_->setObjectName(QStringLiteral("标题"));
    titleEdit_->setGeometry(82, 16, 232, 22);
    titleLabel->setBuddy(titleEdit_);

    auto* addressLabel = new QLabel(QStringLiteral("网址："), this);
    addressLabel->setGeometry(44, 51, 38, 16);
    addressEdit_ = new QLineEdit(setup.address, this);
    addressEdit_->setObjectName(QStringLiteral("网址"));
    addressEdit_->setGeometry(82, 48, 232, 22);
    addressLabel->setBuddy(addressEdit_);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(10, 112, 356, 2);

    okButton_ = new QPushButton(QStringLiteral("确定"), this);
    okButton_->setGeometry(176, 128, 64, 24);
    // The default button, so Enter in either edit runs onOk.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setGeometry(264, 128, 64, 24);

    connect(okButton_, &QPushButton::clicked, this, &BookmarkDialog::onOk);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void BookmarkDialog::onOk() {
    if (setup_.mode == Mode::Add) {
        addLink();
    } else {
        changeLink();
    }
}

// Checked against the names given in the setup, not against the store, using
// text::equalsIgnoreCase; an empty list never matches.
bool BookmarkDialog::isLinkName(const QString& title) const {
    for (const QString& name : setup_.linkNames) {
        if (text::equalsIgnoreCase(name, title)) {
            return true;
        }
    }
    return false;
}

void BookmarkDialog::addLink() {
    const QString title = titleEdit_->text();
    const QString address = addressEdit_->text();
    const QString note = QStringLiteral("提示");
    // An empty or all-space title, or the placeholder text itself, closes the dialog without a
    // message.
    if (text::removeAllSpaces(title).isEmpty() || title == QStringLiteral("输入网站名称")) {
        reject();
        return;
    }
    // A duplicate name keeps the dialog open; the address is checked only after this.
    if (isLinkName(title)) {
        platform::showMessage(dialogs_, this,
                              QStringLiteral("添加失败，输入的网站名称已经存在。请重新输入。"), note,
                              MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    if (text::removeAllSpaces(address).isEmpty() || address == QStringLiteral("输入网站地址")) {
        reject();
        return;
    }
    // Cancelling the confirmation closes the whole dialog, not just the question.
    if (platform::showMessage(dialogs_, this, QStringLiteral("是否保存？"), note, MessageButtons::OkCancel,
                              MessageIcon::Information) != MessageAnswer::Ok) {
        reject();
        return;
    }
    // The store is asked only after the confirmation, so a duplicate address is reported only once
    // the user has agreed to save.
    if (store_.countLinksWithAddress(address) >= 1) {
        platform::showMessage(dialogs_, this,
                              QStringLiteral("添加失败，输入的网站地址已经存在。请重新输入。"), note,
                              MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    // Committed before the success is announced, so that the message never reports a change that is lost.
    StoreTransaction transaction(store_);
    // The short-circuit order matters: a transaction that failed to open skips addLink, and a
    // failed add skips commit. Each of these leads to the rollback and the failure message.
    if (transaction.isOpen() && store_.addLink(setup_.category, title, address) && transaction.commit()) {
        platform::showMessage(dialogs_, this, QStringLiteral("恭喜你，网站添加成功。"), note,
                              MessageButtons::Ok, MessageIcon::Information);
        accept();
        return;
    }
    transaction.rollback();
    platform::showMessage(dialogs_, this, QStringLiteral("添加失败，输入的名称与地址不合法。请重新输入。"),
                          note, MessageButtons::Ok, MessageIcon::Information);
}

void BookmarkDialog::changeLink() {
    const QString title = titleEdit_->text();
    const QString address = addressEdit_->text();
    const QString failed = QStringLiteral("更新失败");
    // Change mode does not check for the placeholders; an empty field gets a message and focus,
    // and the dialog stays open.
    if (text::removeAllSpaces(title).isEmpty()) {
        platform::showMessage(dialogs_, this, QStringLiteral("网站名称不能为空，请重新输入。"), failed);
        titleEdit_->setFocus();
        return;
    }
    if (text::removeAllSpaces(address).isEmpty()) {
        platform::showMessage(dialogs_, this, QStringLiteral("网站地址不能为空，请重新输入。"), failed);
        addressEdit_->setFocus();
        return;
    }
    if (platform::showMessage(dialogs_, this, QStringLiteral("是否保存修改？"), QStringLiteral("提示"),
                              MessageButtons::OkCancel, MessageIcon::Information) != MessageAnswer::Ok) {
        reject();
        return;
    }
    // The old title and address from the setup identify the link. The store reports which
    // uniqueness check failed, and only Done closes the dialog.
    switch (store_.updateLink(setup_.title, setup_.address, title, address)) {
        case UpdateLinkResult::StatementFailed:
            platform::showMessage(dialogs_, this, QStringLiteral("输入的名称与地址不合法，更新失败！"),
                                  failed, MessageButtons::Ok, MessageIcon::Critical);
            return;
        case UpdateLinkResult::NameTaken:
            platform::showMessage(
                dialogs_, this,
                QStringLiteral("网站名称：") + title + QStringLiteral("已经存在，请重新输入。"), failed);
            titleEdit_->setFocus();
            return;
        case UpdateLinkResult::AddressTaken:
            platform::showMessage(
                dialogs_, this,
                QStringLiteral("网站地址：") + address + QStringLiteral("已经存在，请重新输入。"), failed);
            addressEdit_->setFocus();
            return;
        case UpdateLinkResult::Done:
            accept();
            return;
    }
}

}  // namespace qg::favorites
