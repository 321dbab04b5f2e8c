#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qg::platform {

SystemClipboard::SystemClipboard() {
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &watch_, [this] { ++changes_; });
}

void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void SystemClipboard::setHtml(const QString& html, const QString& plainText) {
    auto* data = new QMimeData;  // the clipboard takes ownership
    data->setHtml(html);
    data->setText(plainText);
    QGuiApplication::clipboard()->setMimeData(data);
}

void SystemClipboard::setImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
}

}  // namespace qg::platform
