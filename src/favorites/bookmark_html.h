#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The bookmark file that every major browser exports and imports (the Netscape bookmark file: nested
// <DL> lists of <DT><H3> folders and <DT><A HREF> links). Only the reading and writing of the file; what
// becomes of its folders in the favorites store is the import's business.
namespace qg::favorites {

struct BookmarkLink {
    // The innermost folder holding the link; empty for a link outside every folder.
    QString folder;
    QString title;
    QString address;
};

struct BookmarkFile {
    QString title;  // the <H1> heading ("Bookmarks", "书签"...)
    QList<BookmarkLink> links;
    // Folders that hold nothing at all, in file order: they survive a round trip as empty categories.
    QStringList emptyFolders;
};

// Reads the file's text: UTF-8 as the browsers write it, or GB18030 for an older file that is not valid
// UTF-8. Tags and attribute names in any letter case; entities decoded; separators, descriptions and
// icons ignored. Whatever the text, the result holds what could be read (nothing for a non-bookmark file).
BookmarkFile readBookmarkHtml(const QByteArray& bytes);

struct BookmarkFolder {
    QString name;
    QList<BookmarkLink> links;  // their folder field is not used
};

// The file in UTF-8 with one level of folders, in the order given.
QByteArray writeBookmarkHtml(const QString& title, const QList<BookmarkFolder>& folders);

}  // namespace qg::favorites
