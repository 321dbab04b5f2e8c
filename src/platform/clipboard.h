#pragma once

#include <QString>

// The system clipboard as the form-fill features use it: they put a text there, or a rendered fragment as
// HTML together with its plain text, and the browser pastes it.
namespace qg::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString& text) = 0;
    // HTML for the programs that take formatting, plainText for the others.
    virtual void setHtml(const QString& html, const QString& plainText) = 0;
};

// The desktop's clipboard (needs a QGuiApplication).
class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    void setHtml(const QString& html, const QString& plainText) override;
};

}  // namespace qg::platform
