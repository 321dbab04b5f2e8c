#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qg::platform {

namespace {

QString xdgFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore a relative value.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::homePath() + u'/' + fallbackBelowHome);
}

}  // namespace

QString userDataFolder() {
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString programFolder() {
    return userDataFolder() + QStringLiteral("/quillgate");
}

QString programPath(const QString& relative) {
    return programFolder() + u'/' + relative;
}

QString configFolder() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/quillgate");
}

QString sharedCookieJarPath() {
    return programFolder() + QStringLiteral("/cookies.txt");
}

bool ensureProgramFolders() {
    QDir root(programFolder());
    // The folder holds cookies and passwords: a new one is the owner's alone. One the user made keeps
    // what the user gave it.
    bool ok = root.exists() ||
              (QDir().mkpath(QFileInfo(root.path()).absolutePath()) &&
               (QDir().mkdir(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
                root.exists()));
    for (const char* sub : {"Data", "Data/Cook", "Module"}) {
        ok = root.mkpath(QString::fromLatin1(sub)) && ok;
    }
    return ok;
}

}  // namespace qg::platform
