/*
 * Commands that move bookmarks between the favorites store and bookmark HTML files. Import picks a
 * file, refuses files over 64 MB, and parses the file with readBookmarkHtml. It shows how many
 * links were found, with a note on unreadable parts, and after confirmation passes them to
 * importBookmarks under a category named after the file. Export asks for a target, builds the
 * bytes with exportBookmarks and writes them, reporting either the count or the write error.
 */
#include "favorites/bookmark_file_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "favorites/bookmark_transfer.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"

namespace qg::favorites {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

const QString kFilter = QStringLiteral("书签文件 (*.html *.htm);;所有文件 (*)");
// A bookmark file of the browsers is some megabytes at most; a larger one is not worth reading whole.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// What the file held that could not be read, as a line of the import's messages; empty when nothing.
QString unreadNote(const BookmarkFile& file) {
    if (!file.hasUnreadParts()) {
        return {};
    }
    QStringList places;
    constexpr qsizetype kNamedLines = 10;
    // At most ten damaged lines are named, and more add an ellipsis: 12 damaged lines give the
    // first ten numbers followed by "……".
    for (qsizetype i = 0; i < file.damagedTagLines.size() && i < kNamedLines; ++i) {
        places.append(QStringLiteral("第%1行").arg(file.damagedTagLines.at(i)));
    }
    if (file.damagedTagLines.size() > kNamedLines) {
        places.append(QStringLiteral("……"));
    }
    QString note;
    if (!file.damagedTagLines.isEmpty()) {
        note = QStringLiteral("有%1个标记残缺（%2），只读出了其中能读的部分。")
                   .arg(file.damagedTagLines.size())
                   .arg(places.join(QStringLiteral("、")));
    }
    // A cut-off line of zero or less means the file was read to its end.
    if (file.cutOffAtLine > 0) {
        note += QStringLiteral("第%1行起的其余部分无法读取。").arg(file.cutOffAtLine);
    }
    // Starts with CRLF so the note follows the caller's text on a new line.
    return QStringLiteral("\r\n") + note;
}

}  // namespace

void importBookmarkFile(FavoritesStore& store, platform::Dialogs& dialogs, QWidget* parent,
                        const QStringList& linkNames) {
    const QString note = QStringLiteral("提示");
    const QString path =
        dialogs.chooseOpenFile(parent, {QStringLiteral("导入书签"), QDir::homePath(), kFilter, QString()});
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    // An open failure and a file over the limit share one message; isOpen tells them apart, adding
    // the too-large note only when the file did open.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        platform::showMessage(dialogs, parent,
                              QStringLiteral("无法读取书签文件：") + QDir::toNativeSeparators(path) +
                                  (file.isOpen() ? QStringLiteral("（文件过大）") : QString()),
                              QStringLiteral("失败"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    const BookmarkFile bookmarks = readBookmarkHtml(file.readAll());
    if (bookmarks.links.isEmpty()) {
        platform::showMessage(dialogs, parent,
                              QStringLiteral("没有找到可供导入的网站。") + unreadNote(bookmarks), note,
                              MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    if (platform::showMessage(dialogs, parent,
                              QStringLiteral("共找到") + QString::number(bookmarks.links.size()) +
                                  QStringLiteral("个可供导入的网站。") + unreadNote(bookmarks) +
                                  QStringLiteral("\r\n点击确定导入到数据库中，点击取消返回。"),
                              note, MessageButtons::OkCancel,
                              MessageIcon::Information) != MessageAnswer::Ok) {
        return;
    }
    const BookmarkImportOutcome outcome =
        importBookmarks(store, bookmarks, linkNames, QFileInfo(path).completeBaseName());
    if (outcome.committed) {
        platform::showMessage(dialogs, parent, bookmarkImportReport(outcome), QStringLiteral("成功"),
                              MessageButtons::Ok, MessageIcon::Information);
    } else {
        // Nothing new: what was left out says why.
        const QString report = bookmarkImportReport(outcome);
        // Nothing was committed. The report's first line is dropped, and the rest, from the first
        // CRLF on, follows the failure text; a one-line report leaves just the failure text.
        const qsizetype reasons = report.indexOf(QStringLiteral("\r\n"));
        platform::showMessage(dialogs, parent,
                              QStringLiteral("导入失败。") + (reasons >= 0 ? report.mid(reasons) : QString()),
                              QStringLiteral("失败"), MessageButtons::Ok, MessageIcon::Information);
    }
}

void exportBookmarkFile(FavoritesStore& store, platform::Dialogs& dialogs, QWidget* parent) {
    // The default name is in the home folder, and the html suffix is passed as the dialog's
    // default suffix.
    const QString path = dialogs.chooseSaveFile(
        parent, {QStringLiteral("导出书签"), QDir::homePath() + QStringLiteral("/bookmarks.html"), kFilter,
                 QStringLiteral("html")});
    if (path.isEmpty()) {
        return;
    }
    int count = 0;
    // exportBookmarks fills count, which is used only in the success message.
    const QByteArray bytes = exportBookmarks(store, QStringLiteral("收藏夹"), &count);
    // On failure, the write result's reason is shown under the path and no count is reported.
    if (const platform::FileWriteResult written = platform::writeFileAtomically(path, bytes); !written) {
        platform::showMessage(dialogs, parent,
                              QStringLiteral("导出失败：") + QDir::toNativeSeparators(path) +
                                  QStringLiteral("\r\n") + written.reason,
                              QStringLiteral("失败"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    platform::showMessage(dialogs, parent,
                          QStringLiteral("共导出：") + QString::number(count) + QStringLiteral("个地址。"),
                          QStringLiteral("成功"), MessageButtons::Ok, MessageIcon::Information);
}

}  // namespace qg::favorites
