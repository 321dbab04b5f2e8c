#pragma once

#include <QObject>
#include <QString>

#include "shell/shell_participant.h"

class QSystemTrayIcon;

namespace qg::shell {

// The program's picture in the notification area, with the window's title of start-up as its tip.
// It appears once the first page is on its way (drawing it and asking the desktop for a tray would hold the
// first page up) and goes in the shutdown before the favorites file is compacted. No tray events are
// handled.
class TrayIcon final : public QObject, public ShellParticipant {
    Q_OBJECT
public:
    // A child of parent (the window).
    TrayIcon(const QString& tip, QObject* parent);

    // Puts the icon in the notification area, when the desktop has one; a second call does nothing.
    void show();
    // Null until shown.
    QSystemTrayIcon* icon() const { return icon_; }

    void atFirstPageLoading() override { show(); }
    void atShutdownEnd() override;

private:
    QString tip_;
    QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace qg::shell
