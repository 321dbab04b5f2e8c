/*
 * Passes text, HTML with its plain text, and images straight to the application's QClipboard, and
 * can copy out everything it holds so that restoreContent puts it back later. The constructor
 * counts every dataChanged signal into changes_, which changeCount reports.
 */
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

std::unique_ptr<QMimeData> SystemClipboard::saveContent() const {
    auto copy = std::make_unique<QMimeData>();
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    // With nothing on the clipboard the copy has no formats, which restoreContent turns into
    // clearing the clipboard.
    if (held == nullptr) {
        return copy;
    }
    // Formats whose data comes back empty are left out of the copy.
    for (const QString& format : held->formats()) {
        const QByteArray bytes = held->data(format);
        if (!bytes.isEmpty()) {
            copy->setData(format, bytes);
        }
    }
    if (held->hasImage()) {
        copy->setImageData(held->imageData());  // served again in every image format the desktop asks for
    }
    return copy;
}

void SystemClipboard::restoreContent(std::unique_ptr<QMimeData> content) {
    // A null or format-less copy stands for an empty clipboard, so the clipboard is cleared.
    if (content == nullptr || content->formats().isEmpty()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    QGuiApplication::clipboard()->setMimeData(content.release());  // the clipboard takes ownership
}

void SystemClipboard::setImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
}

}  // namespace qg::platform
