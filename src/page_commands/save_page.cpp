/*
 * Handles 另存为 for the selected tab's page and follows the engine's save-page downloads on the
 * watched profile, which write the file. When such a download finishes, the saved file gets usual
 * permissions, and so does the parts folder of a complete page. A failure is shown in a message,
 * and saveFinished reports the path in either case.
 */
#include "page_commands/save_page.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>

#include "page_commands/save_as.h"
#include "platform/dialogs.h"
#include "platform/usual_permissions.h"
#include "shell/main_menu.h"
#include "shell/page.h"

namespace qg::page_commands {

SavePageCommand::SavePageCommand(const shell::MainMenu& menu, shell::PageProvider& pages,
                                 QWebEngineProfile* profile, platform::Dialogs& dialogs, QWidget* window,
                                 QObject* parent)
    : QObject(parent), pages_(pages), window_(window), dialogs_(dialogs) {
    connect(menu.saveAs, &QAction::triggered, this, &SavePageCommand::saveAs);
    menu.saveAs->setEnabled(true);
    watchProfile(profile);
}

void SavePageCommand::watchProfile(QWebEngineProfile* profile) {
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) {
                // Only save-page downloads are followed here; other downloads are ignored.
                if (download->isSavePageDownload()) {
                    watch(download);
                }
            });
}

void SavePageCommand::saveAs() {
    // With no selected tab page, the command does nothing.
    if (shell::Page* page = pages_.selectedTabPage()) {
        page_commands::saveAs(*page, dialogs_, window_);
    }
}

void SavePageCommand::watch(QWebEngineDownloadRequest* download) {
    // Acts only once the download reports that it has finished.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (!download->isFinished()) {
            return;
        }
        const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        const bool ok = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (ok) {
            // The engine writes the page (and the folder of its parts) owner-only; it is a document of the
            // user like any other.
            platform::giveUsualPermissions(path);
            const QFileInfo saved(path);
            // The parts folder is the file's base name plus _files, so page.htm gives page_files
            // beside it.
            const QString parts = saved.dir().filePath(saved.completeBaseName() + QStringLiteral("_files"));
            // Only complete-page saves have a parts folder, and only one that exists is touched.
            if (download->savePageFormat() == QWebEngineDownloadRequest::CompleteHtmlSaveFormat &&
                QFileInfo(parts).isDir()) {
                platform::giveUsualPermissions(parts);
            }
        } else {
            platform::showMessage(
                dialogs_, window_, QStringLiteral("网页未能保存：%1").arg(download->interruptReasonString()),
                QStringLiteral("另存为"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        }
        // Emitted on success and failure alike, with ok telling which.
        emit saveFinished(path, ok);
    });
}

}  // namespace qg::page_commands
