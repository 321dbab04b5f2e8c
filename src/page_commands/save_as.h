#pragma once

#include <QString>

#include "shell/page.h"

class QWidget;

namespace qg::platform {
class Dialogs;
}

namespace qg::page_commands {

// The file types of the save dialog, in its order.
QString completePageFilter();  // the page with its pictures and styles in a folder beside it
QString singleFileFilter();    // one MHTML file
QString htmlOnlyFilter();      // the markup alone

// The format of the file type picked; with none picked, by the path's extension (.mht/.mhtml: one MHTML
// file, anything else: the complete page).
shell::Page::SaveFormat savePageFormat(const QString& filter, const QString& path);

// 另存为 on page: the save dialog (the page's title names the file, in the home folder), then the page saved
// as the file chosen in the format of the file type picked. The file chosen; empty when the dialog was
// cancelled, or the page went meanwhile.
QString saveAs(shell::Page& page, platform::Dialogs& dialogs, QWidget* dialogParent);

}  // namespace qg::page_commands
