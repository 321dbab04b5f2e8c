/*
 * Passes the path to QDesktopServices as a file URL and returns whether it accepted it.
 */
#include "shell/file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qg::shell {

bool DesktopFileOpener::open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace qg::shell
