#pragma once

#include <QString>

namespace qg::shell {

// Opens a text file with the desktop's program for text files.
class TextFileOpener {
public:
    virtual ~TextFileOpener() = default;
    virtual bool open(const QString& path) = 0;
};

// The real one: the desktop's association (xdg-open on X11 desktops), started without waiting.
class DesktopTextFileOpener final : public TextFileOpener {
public:
    bool open(const QString& path) override;
};

}  // namespace qg::shell
