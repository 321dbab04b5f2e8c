/*
 * Finds the favorites database file from the program folder and a location stored in system.ini.
 * The settings names and defaults are fixed texts. databasePathForLocation accepts a stored
 * location only when it resolves to a path below the program folder.
 */
#include "favorites/store_location.h"

#include <QDir>

#include "platform/app_paths.h"

namespace qg::favorites {

QString settingsFilePath() {
    return platform::programPath(QStringLiteral("system.ini"));
}

QString settingsSection() {
    return QStringLiteral("设置");
}

QString databaseLocationKey() {
    return QStringLiteral("数据库位置");
}

QString defaultDatabaseLocation() {
    return QStringLiteral("\\Data\\Favorites.mdb");
}

QString defaultDatabasePath() {
    return platform::programPath(QStringLiteral("Data/Favorites.mdb"));
}

QString databasePathForLocation(const QString& storedLocation) {
    QString relative = storedLocation;
    relative.replace(u'\\', u'/');
    while (relative.startsWith(u'/')) {
        relative.remove(0, 1);
    }
    // "\Data\Favorites.mdb" becomes "Data/Favorites.mdb" at this point; a ':' marks a drive or
    // stream name and is refused.
    if (relative.isEmpty() || relative.contains(u':')) {
        return defaultDatabasePath();  // empty, or a drive letter: no place below the program folder
    }
    const QString folder = QDir::cleanPath(platform::programFolder());
    const QString path = QDir::cleanPath(folder + u'/' + relative);
    // "\..\x.mdb" becomes "../x.mdb", and cleanPath then resolves it to a path outside the folder,
    // so the default is used.
    if (!path.startsWith(folder + u'/')) {
        return defaultDatabasePath();
    }
    return path;
}

}  // namespace qg::favorites
