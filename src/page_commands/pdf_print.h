#pragma once

#include <QObject>
#include <QString>

#include "shell/page.h"

namespace qg::page_commands {

// Prints page as the PDF file path (see Page::printToPdf). The engine writes the file for its owner alone;
// a printed PDF is an ordinary document of the user, so a written file gets the permissions of one.
void printPdfFile(shell::Page& page, const QString& path, const QPageLayout& layout,
                  const QPageRanges& ranges, QObject* context, shell::Page::PrintDone done);

}  // namespace qg::page_commands
