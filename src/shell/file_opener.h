#pragma once

#include <QString>

namespace qg::shell {

// Opens a file or a folder with the desktop's program for it (a text editor for the page dumps, whatever
// the desktop associates with a downloaded file).
class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual bool open(const QString& path) = 0;
};

// The real one: the desktop's association (xdg-open on X11 desktops), started without waiting.
class DesktopFileOpener final : public FileOpener {
public:
    bool open(const QString& path) override;
};

}  // namespace qg::shell
