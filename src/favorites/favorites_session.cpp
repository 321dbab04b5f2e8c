/*
 * Wires the favorites store into the window at start-up and passes the shutdown steps on to it.
 * open shows any problem messages before the pane is built. The pane is made even when the store
 * failed to open, and its tree is filled only after it sits in the frame's layout. closeDatabase
 * and compactDatabase hand their work straight to the store.
 */
#include "favorites/favorites_session.h"

#include <QVBoxLayout>

#include "favorites/favorites_pane.h"
#include "platform/dialogs.h"

namespace qg::favorites {

FavoritesSession::FavoritesSession(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

FavoritesPane* FavoritesSession::open(FavoritesHost& host, QWidget* frame) {
    // The in-use message appears only for a failed open whose outcome is InUse. A failed open
    // leaves readOnly false, so the read-only message can only follow a successful open.
    if (!store_.openStore() && store_.openOutcome() == OpenOutcome::InUse) {
        platform::showMessage(
            dialogs_, frame->window(), QStringLiteral("收藏夹数据库正被另一个程序使用，请稍后再试。"),
            QStringLiteral("提示"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    } else if (store_.isReadOnly()) {
        platform::showMessage(dialogs_, frame->window(),
                              QStringLiteral("收藏夹数据库由更新版本的程序建立，本程序只能查看，不能修改。"),
                              QStringLiteral("提示"), platform::MessageButtons::Ok,
                              platform::MessageIcon::Warning);
    }
    // One message for whatever else kept the store from opening or from taking changes; the files stay
    // as they are, and the browser works on without favorites.
    if (const QString problems = store_.fileProblems(); !problems.isEmpty()) {
        platform::showMessage(
            dialogs_, frame->window(),
            QStringLiteral("收藏夹不可用：\n%1\n\n文件未作改动，浏览不受影响。").arg(problems),
            QStringLiteral("提示"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    }
    pane_ = new FavoritesPane(store_, dialogs_, host, frame);
    QLayout* layout = frame->layout();
    // A frame without a layout gets a margin-free vertical one, so the pane fills it; an existing
    // layout is reused as it is.
    if (layout == nullptr) {
        layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(pane_);
    pane_->rebuildTree();
    return pane_;
}

void FavoritesSession::closeDatabase() {
    store_.close();
}

CompactOutcome FavoritesSession::compactDatabase() {
    return store_.compact();
}

}  // namespace qg::favorites
