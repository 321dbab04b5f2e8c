#pragma once

#include <QObject>
#include <QString>

#include "platform/dialogs.h"

class QTimer;
class QWidget;

namespace qg::shell {
class BrowserView;
class IdentityProfiles;
class TabManager;
}  // namespace qg::shell

namespace qg::session {

// Keeps the open tabs' addresses in the session file while the program runs (written whole, a moment
// after they change) and removes it at a clean end; at start-up it offers to reopen the addresses that a
// run which crashed or was killed left there. Identity tabs come back as the same users, their saved logins
// seeded afresh.
class SessionKeeper : public QObject {
    Q_OBJECT
public:
    // identities may be null: every tab is then kept as an ordinary one.
    SessionKeeper(shell::TabManager& tabs, shell::IdentityProfiles* identities, platform::Dialogs& dialogs,
                  QWidget* window, QString path);

    // Once the first page is on its way: the offer, when a run left addresses behind, then the keeping.
    void start();
    // The program closes cleanly: nothing is left to offer. Before start() the file is left alone, so that
    // a crashed run's addresses that were never offered stay for the next start.
    void end();

    QString path() const { return path_; }

signals:
    // The file was written with addresses.
    void saved(const QStringList& addresses);

private:
    void watch(shell::BrowserView* browser);
    void scheduleSave();
    void save();

    shell::TabManager& tabs_;
    shell::IdentityProfiles* identities_;
    platform::Dialogs& dialogs_;
    QWidget* window_;
    QString path_;
    QTimer* timer_;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace qg::session
