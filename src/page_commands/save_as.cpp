/*
 * Builds the save dialog for a page and maps the file type picked to a Page save format.
 */
#include "page_commands/save_as.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include "platform/dialogs.h"

namespace qg::page_commands {

QString completePageFilter() {
    return QStringLiteral("网页，全部 (*.htm *.html)");
}

QString singleFileFilter() {
    return QStringLiteral("Web 档案，单个文件 (*.mht *.mhtml)");
}

QString htmlOnlyFilter() {
    return QStringLiteral("网页，仅 HTML (*.htm *.html)");
}

shell::Page::SaveFormat savePageFormat(const QString& filter, const QString& path) {
    using Format = shell::Page::SaveFormat;
    // Filters are compared as whole strings, so they must match the text the dialog was given.
    if (filter == completePageFilter()) {
        return Format::CompletePage;
    }
    if (filter == singleFileFilter()) {
        return Format::SingleFile;
    }
    if (filter == htmlOnlyFilter()) {
        return Format::HtmlOnly;
    }
    // With no filter matched, notes.MHTML lowercases to mhtml and gives SingleFile, while
    // notes.txt gives CompletePage.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"mht" || suffix == u"mhtml" ? Format::SingleFile : Format::CompletePage;
}

QString saveAs(shell::Page& page, platform::Dialogs& dialogs, QWidget* dialogParent) {
    // Guards the page across the dialog's run.
    QPointer<shell::Page> target = &page;
    // The page's title names the file, less the characters a file name cannot hold.
    QString name = page.title().trimmed();
    // A title such as a/b becomes a_b; a blank title trims to empty and takes the fixed name.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    if (name.isEmpty()) {
        name = QStringLiteral("网页");
    }
    QString filter;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("另存为");
    // folder holds a full suggested path: the home folder plus the name and .htm.
    request.folder = QDir::home().filePath(name + QStringLiteral(".htm"));
    request.filter =
        QStringList{completePageFilter(), singleFileFilter(), htmlOnlyFilter()}.join(QStringLiteral(";;"));
    request.defaultExtension = QStringLiteral("htm");
    // The dialog writes the picked filter here; if it stays empty, the format falls back to the
    // extension.
    request.chosenFilter = &filter;
    const QString path = dialogs.chooseSaveFile(dialogParent, request);
    // The dialog may have outlived the page's tab.
    if (path.isEmpty() || target == nullptr) {
        return {};
    }
    target->save(path, savePageFormat(filter, path));
    return path;
}

}  // namespace qg::page_commands
