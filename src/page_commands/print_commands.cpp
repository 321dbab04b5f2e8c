/*
 * Runs printing from the menu on the selected browser, using one lazily made printer that all
 * three dialogs edit. printing_ marks a print or preview in progress and makes print and
 * printPreview refuse a second one until onPrinted or the end of the preview clears it. Views are
 * held through QPointer because the modal dialogs let a tab close while they run.
 */
#include "page_commands/print_commands.h"

#include <QAction>
#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineView>

#include "page_commands/pdf_print.h"
#include "shell/browser_view.h"
#include "shell/main_menu.h"
#include "shell/tab_manager.h"

namespace qg::page_commands {

PrintCommands::PrintCommands(const shell::MainMenu& menu, shell::TabManager& tabs, QWidget* window,
                             QObject* parent)
    : QObject(parent), tabs_(tabs), window_(window) {
    connect(menu.print, &QAction::triggered, this, &PrintCommands::print);
    connect(menu.printPreview, &QAction::triggered, this, &PrintCommands::printPreview);
    connect(menu.pageSetup, &QAction::triggered, this, &PrintCommands::pageSetup);
    for (QAction* action : {menu.print, menu.printPreview, menu.pageSetup}) {
        action->setEnabled(true);
    }
}

PrintCommands::~PrintCommands() = default;

QPrinter& PrintCommands::printer() {
    if (printer_ == nullptr) {
        // High resolution is fixed at creation; page setup and the print dialog change the rest of
        // this one printer.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

shell::BrowserView* PrintCommands::selectedView() const {
    return tabs_.selectedBrowser();
}

void PrintCommands::print() {
    QPointer<shell::BrowserView> view = selectedView();
    // The printer is in use until the running print has ended.
    if (view == nullptr || printing_ != nullptr) {
        return;
    }
    QPrintDialog dialog(&printer(), window_);
    // The modal dialog runs its own event loop, so the view is checked again after it.
    if (dialog.exec() != QDialog::Accepted || view == nullptr) {
        return;
    }
    printing_ = view;
    QPrinter& target = printer();
    // A PDF output with a file name goes to the page's own PDF writer; any other printer gets the
    // view's rendered print.
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty()) {
        printPdfFile(view->browserPage(), target.outputFileName(), target.pageLayout(), target.pageRanges(),
                     this, [this](bool written) { onPrinted(written); });
    } else {
        // The connection is single-shot, so a later print on the same view does not call onPrinted
        // a second time.
        connect(view, &QWebEngineView::printFinished, this, &PrintCommands::onPrinted,
                Qt::SingleShotConnection);
        view->print(&target);
    }
}

void PrintCommands::onPrinted(bool ok) {
    // Clears the busy mark on either result, so a failed print does not block the next one.
    printing_ = nullptr;
    emit printFinished(ok);
}

void PrintCommands::printPreview() {
    QPointer<shell::BrowserView> view = selectedView();
    if (view == nullptr || printing_ != nullptr) {
        return;
    }
    QPrintPreviewDialog preview(&printer(), window_);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The preview paints on request and wants the pages at once: wait for the page's own print output.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [view](QPrinter* target) {
        if (view == nullptr) {
            return;
        }
        QEventLoop loop;
        connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
        view->print(target);
        loop.exec();
    });
    // The view counts as busy for the whole preview; if the view is deleted, QPointer clears this.
    printing_ = view.data();
    preview.exec();
    printing_ = nullptr;
}

void PrintCommands::pageSetup() {
    // Edits the shared printer, so the chosen layout applies to later prints and previews.
    QPageSetupDialog dialog(&printer(), window_);
    dialog.exec();
}

}  // namespace qg::page_commands
