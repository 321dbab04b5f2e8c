/*
 * Runs the save-as command. It builds a file name from the selected tab's title, asks the user for
 * a path and file type, and hands the page to the engine's save. The engine then reports that save
 * as a download on the window's profile, and the constructor's handler passes it to watch. When
 * the download finishes, a completed save gets usual file permissions on the file and on any parts
 * folder, while a failed one brings a warning; saveFinished fires either way.
 */
#include "shell/save_page.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "platform/dialogs.h"
#include "platform/usual_permissions.h"
#include "shell/browser_view.h"
#include "shell/main_window.h"
#include "shell/tab_manager.h"

namespace qg::shell {

QString completePageFilter() {
    return QStringLiteral("网页，全部 (*.htm *.html)");
}

QString singleFileFilter() {
    return QStringLiteral("Web 档案，单个文件 (*.mht *.mhtml)");
}

QString htmlOnlyFilter() {
    return QStringLiteral("网页，仅 HTML (*.htm *.html)");
}

QWebEngineDownloadRequest::SavePageFormat savePageFormat(const QString& filter, const QString& path) {
    if (filter == completePageFilter()) {
        return QWebEngineDownloadRequest::CompleteHtmlSaveFormat;
    }
    if (filter == singleFileFilter()) {
        return QWebEngineDownloadRequest::MimeHtmlSaveFormat;
    }
    if (filter == htmlOnlyFilter()) {
        return QWebEngineDownloadRequest::SingleHtmlSaveFormat;
    }
    // With no known filter the extension decides, compared lower-case: "Page.MHTML" gives the
    // MHTML format, and "page" with no suffix gives the complete page.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"mht" || suffix == u"mhtml" ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                                  : QWebEngineDownloadRequest::CompleteHtmlSaveFormat;
}

SavePageCommand::SavePageCommand(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window), dialogs_(window.context().dialogs) {
    connect(window.menu().saveAs, &QAction::triggered, this, &SavePageCommand::saveAs);
    window.menu().saveAs->setEnabled(true);
    // Every save-page download of the profile is watched, including ones that this command did not
    // start.
    connect(window.profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) {
                if (download->isSavePageDownload()) {
                    watch(download);
                }
            });
}

void SavePageCommand::saveAs() {
    QPointer<BrowserView> view = window_.tabs().selectedBrowser();
    if (view == nullptr) {
        return;
    }
    // The page's title names the file, less the characters a file name cannot hold.
    QString name = view->title().trimmed();
    // A title " a/b " becomes "a_b"; an empty or all-space title falls back to the default name
    // below.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    if (name.isEmpty()) {
        name = QStringLiteral("网页");
    }
    QString filter;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("另存为");
    request.folder = QDir::home().filePath(name + QStringLiteral(".htm"));
    request.filter =
        QStringList{completePageFilter(), singleFileFilter(), htmlOnlyFilter()}.join(QStringLiteral(";;"));
    request.defaultExtension = QStringLiteral("htm");
    // The dialog writes the picked file type into filter, which savePageFormat then maps to a save
    // format.
    request.chosenFilter = &filter;
    const QString path = dialogs_.chooseSaveFile(&window_, request);
    // The dialog may have outlived the page's tab.
    if (path.isEmpty() || view == nullptr) {
        return;
    }
    view->page()->save(path, savePageFormat(filter, path));
}

void SavePageCommand::watch(QWebEngineDownloadRequest* download) {
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        // The handler is reached on every change of the finished flag; only the finished state is
        // acted on.
        if (!download->isFinished()) {
            return;
        }
        // The path is rebuilt from the download's directory and file name, and it is this path
        // that saveFinished reports.
        const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        const bool ok = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (ok) {
            // The engine writes the page (and the folder of its parts) owner-only; it is a document of the
            // user like any other.
            platform::giveUsualPermissions(path);
            const QFileInfo saved(path);
            // The parts folder is looked for beside the file, under its base name plus "_files":
            // /home/u/page.htm gives /home/u/page_files. It is touched only for complete-page
            // saves and only if it exists.
            const QString parts = saved.dir().filePath(saved.completeBaseName() + QStringLiteral("_files"));
            if (download->savePageFormat() == QWebEngineDownloadRequest::CompleteHtmlSaveFormat &&
                QFileInfo(parts).isDir()) {
                platform::giveUsualPermissions(parts);
            }
        } else {
            platform::showMessage(
                dialogs_, &window_, QStringLiteral("网页未能保存：%1").arg(download->interruptReasonString()),
                QStringLiteral("另存为"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        }
        emit saveFinished(path, ok);
    });
}

}  // namespace qg::shell
