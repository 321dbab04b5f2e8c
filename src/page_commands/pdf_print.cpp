/*
 * Wraps Page::printToPdf so that a written file gets ordinary user permissions before the caller's
 * callback runs.
 */
#include "page_commands/pdf_print.h"

#include <utility>

#include "platform/usual_permissions.h"

namespace qg::page_commands {

void printPdfFile(shell::Page& page, const QString& path, const QPageLayout& layout,
                  const QPageRanges& ranges, QObject* context, shell::Page::PrintDone done) {
    page.printToPdf(path, layout, ranges, context, [path, done = std::move(done)](bool written) {
        if (written) {
            platform::giveUsualPermissions(path);
        }
        // An empty done is skipped, but the permissions are still applied.
        if (done) {
            done(written);
        }
    });
}

}  // namespace qg::page_commands
