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
    // What could not be read well: the lines (1-based) of tags with a quote that never closes on its line
    // (read as ending at their first ">"), and the line from which the rest of the file is one unclosed
    // tag (0: none).
    QList<qsizetype> damagedTagLines;
    qsizetype cutOffAtLine = 0;

    bool hasUnreadParts() const { return !damagedTagLines.isEmpty() || cutOffAtLine > 0; }
};

// Reads the file's text: UTF-8 as the browsers write it, or GB18030 for an older file that is not valid
// UTF-8. Tags and attribute names in any letter case; entities decoded; separators, descriptions and
// icons ignored. A title's line breaks and indentation from the file's layout become one space and its
// ends lose their spaces, tabs and line breaks; characters written as references are kept as they are.
// Whatever the text, the result holds what could be read (nothing for a non-bookmark file) and says what
// could not.
BookmarkFile readBookmarkHtml(const QByteArray& bytes);

struct BookmarkFolder {
    QString name;
    QList<BookmarkLink> links;  // their folder field is not used
};

// The file in UTF-8 with one level of folders, in the order given. Tabs, line breaks, full-width and
// no-break spaces, and spaces at the ends of a name are written as character references, so that reading
// the file gives every name back exactly.
QByteArray writeBookmarkHtml(const QString& title, const QList<BookmarkFolder>& folders);

}  // namespace qg::favorites
