/*
 * Builds folders, files and symbolic links below a temporary folder for tests, each path relative
 * to the QTemporaryDir root. The QString helpers go through Qt. rawFile takes its relative path as
 * bytes and writes through std::filesystem, so names in GBK can be created, and the destructor
 * removes the tree the same way. Setup failures are reported with gtest fatal assertions, which
 * end only the helper that failed.
 */
#include "shortcut_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>

#include "common/gbk_text.h"

namespace qg::testing {

void ShortcutTree::folder(const QString& relative) const {
    ASSERT_TRUE(QDir().mkpath(path(relative)));
}

void ShortcutTree::file(const QString& relative, const QByteArray& content) const {
    // For a name with no folder, QFileInfo gives ".", so this creates the root itself, which
    // already exists.
    folder(QFileInfo(relative).path());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
    file.write(content);
}

void ShortcutTree::shortcut(const QString& relative, const QString& url) const {
    file(relative, text::toGbk(QStringLiteral("[DEFAULT]\r\nBASEURL=") + url +
                               QStringLiteral("\r\n[InternetShortcut]\r\nURL=") + url +
                               QStringLiteral("\r\nIDList=\r\nIconIndex=1\r\n")));
}

ShortcutTree::~ShortcutTree() {
    std::error_code ignored;
    // Uses the error_code overload, so a failed removal is ignored instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(QFile::encodeName(root()).toStdString(), ignored);
}

void ShortcutTree::rawFile(const QByteArray& relative, const QByteArray& content) const {
    const std::filesystem::path target =
        std::filesystem::path(QFile::encodeName(root()).toStdString()) / relative.toStdString();
    std::filesystem::create_directories(target.parent_path());
    std::ofstream stream(target, std::ios::binary);
    ASSERT_TRUE(stream.good());
    stream.write(content.constData(), content.size());
}

void ShortcutTree::symlink(const QString& relative, const QString& target) const {
    folder(QFileInfo(relative).path());
    std::error_code error;
    // The target is stored as given, so a relative target is resolved from the folder that holds
    // the link.
    std::filesystem::create_symlink(QFile::encodeName(target).toStdString(),
                                    QFile::encodeName(path(relative)).toStdString(), error);
    ASSERT_FALSE(error) << error.message();
}

}  // namespace qg::testing
