/*
 * Zooms the target page one step and reports the resulting factor on the status line.
 */
#include "page_commands/page_zoom.h"

#include <QtMath>

#include "page_commands/zoom_steps.h"
#include "shell/page.h"
#include "shell/shell_context.h"

namespace qg::page_commands {

void PageZoom::step(int direction) {
    if (shell::Page* page = pages_.targetPage()) {
        page->setZoomFactor(zoomStep(page->zoomFactor(), direction));
        // The factor is read back after it is set, so the line shows what the page took; 1.25
        // shows as 125.
        status_.showStatusText(QStringLiteral("缩放 %1%").arg(qRound(page->zoomFactor() * 100)));
    }
}

}  // namespace qg::page_commands
