#pragma once

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QString>
#include <memory>

// The system clipboard as the form-fill features use it: they put a text there, or a rendered fragment as
// HTML together with its plain text, and the browser pastes it.
namespace qg::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString& text) = 0;
    // HTML for the programs that take formatting, plainText for the others.
    virtual void setHtml(const QString& html, const QString& plainText) = 0;
    // How often the content has changed, by this program or another, since this object was made: a copy
    // that a browser makes asynchronously has arrived once the count moves.
    virtual quint64 changeCount() const = 0;

    // A copy of everything the clipboard holds now (text, HTML, images, any other format), and putting
    // such a copy back: a fill that passes through the clipboard leaves the user's content as it found it.
    virtual std::unique_ptr<QMimeData> saveContent() const = 0;
    virtual void restoreContent(std::unique_ptr<QMimeData> content) = 0;
};

// The desktop's clipboard (needs a QGuiApplication).
class SystemClipboard final : public Clipboard {
public:
    SystemClipboard();

    void setText(const QString& text) override;
    void setHtml(const QString& html, const QString& plainText) override;
    quint64 changeCount() const override { return changes_; }
    std::unique_ptr<QMimeData> saveContent() const override;
    void restoreContent(std::unique_ptr<QMimeData> content) override;
    // A picture, as the screenshot tools leave it for other programs to paste.
    void setImage(const QImage& image);

private:
    QObject watch_;  // ends the count's connection with this object
    quint64 changes_ = 0;
};

}  // namespace qg::platform
