/*
 * Owns a system tray icon that show() creates lazily; the shell participant hook calls show() when
 * the first page starts loading and hides the icon at the end of shutdown. The picture is the
 * application's window icon, or a drawn "Q" badge when there is none.
 */
#include "shell/tray_icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qg::shell {

namespace {

// The program's picture when it has one (its windows' icon); otherwise a "Q" badge drawn here.
QIcon trayPicture() {
    if (const QIcon program = QGuiApplication::windowIcon(); !program.isNull()) {
        return program;
    }
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1e, 0x6f, 0xd9));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 16, 16);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(picture);
}

}  // namespace

TrayIcon::TrayIcon(const QString& tip, QObject* parent) : QObject(parent), tip_(tip) {}

void TrayIcon::show() {
    if (icon_ != nullptr) {
        return;
    }
    // The icon object is made even without a tray, so icon() is non-null after any show(); it is
    // only displayed when the desktop offers a tray.
    icon_ = new QSystemTrayIcon(trayPicture(), this);
    icon_->setToolTip(tip_);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_->show();
    }
}

void TrayIcon::atShutdownEnd() {
    if (icon_ != nullptr) {
        // Hidden but not deleted; it goes with this object, its parent.
        icon_->hide();
    }
}

}  // namespace qg::shell
