/*
 * Maps module names to file paths in the module folder, and reads and writes those files. A name
 * is checked before any path is built, and the length check measures the file name as the file
 * system encodes it. Writing first refuses a module whose fields would not come back from the
 * file. It then replaces the file whole with the module text encoded as GBK.
 */
#include "modules/module_file.h"

#include <QFile>
#include <QFileInfo>

#include "common/gbk_text.h"
#include "modules/module_text.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"

namespace qg::modules {

QString moduleFolder() {
    return platform::programPath(QStringLiteral("Module"));
}

QString moduleNameLengthProblem(const QString& name) {
    // Example, where the file system encoding is UTF-8: a name of 80 Chinese characters takes 240
    // bytes, plus 4 for ".wmk", which makes 244. That is over 255 - 14 = 241, so the name is
    // refused.
    const qsizetype bytes = QFile::encodeName(name + QStringLiteral(".wmk")).size();
    if (bytes <= kLongestModuleFileNameBytes) {
        return {};
    }
    return QStringLiteral("模块名太长：文件名“%1.wmk”有 %2 个字节，最多 %3 个。")
        .arg(name)
        .arg(bytes)
        .arg(kLongestModuleFileNameBytes);
}

bool isValidModuleName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(u'\0')) && name.isValidUtf16() &&
           moduleNameLengthProblem(name).isEmpty();
}

QString moduleFilePath(const QString& folder, const QString& name) {
    // An empty path is the only sign of a bad name, and writeModuleFile relies on it.
    if (!isValidModuleName(name)) {
        return {};
    }
    return folder + u'/' + name + QStringLiteral(".wmk");
}

ModuleWriteResult writeModuleFile(const QString& folder, const FormModule& module) {
    const QString path = moduleFilePath(folder, module.name);
    if (path.isEmpty()) {
        return {false, QStringLiteral("not a valid module name: \"%1\"").arg(module.name)};
    }
    // This check runs before anything touches the disk, so a refused module leaves any existing
    // file as it was.
    if (const auto unsavable = findUnsavableField(module)) {
        return {false, unsavable->message()};
    }
    const platform::FileWriteResult result =
        platform::writeFileAtomically(path, text::toGbk(buildModuleText(module)));
    return {result.written, result.reason};
}

std::optional<QString> readModuleText(const QString& path) {
    return text::readGbkFile(path);
}

QString moduleNameFromPath(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

}  // namespace qg::modules
