#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qg::testing {

// A folder tree of shortcut files in a temporary folder, built by a test.
class ShortcutTree {
public:
    // Removes the tree by its raw names: QDir cannot remove names that are not valid in the locale's
    // encoding (GBK bytes under UTF-8).
    ~ShortcutTree();

    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    void folder(const QString& relative) const;
    void file(const QString& relative, const QByteArray& content) const;
    // A shortcut as Internet Explorer writes it: GBK text, CR LF lines, a [DEFAULT] section first.
    void shortcut(const QString& relative, const QString& url) const;
    // A file whose path below the root is given as raw bytes (for names in GBK).
    void rawFile(const QByteArray& relative, const QByteArray& content) const;
    void symlink(const QString& relative, const QString& target) const;

private:
    QTemporaryDir dir_;
};

}  // namespace qg::testing
