#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qg::platform {

void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void SystemClipboard::setHtml(const QString& html, const QString& plainText) {
    auto* data = new QMimeData;  // the clipboard takes ownership
    data->setHtml(html);
    data->setText(plainText);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace qg::platform
