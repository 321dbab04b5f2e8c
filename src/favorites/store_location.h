#pragma once

#include <QString>

// Where the favorites database lives. system.ini keeps its location as a Windows-style path relative to
// the program folder, beginning with a backslash; the only value the program writes is "\Data\Favorites.mdb".
namespace qg::favorites {

QString settingsFilePath();         // program folder/system.ini
QString settingsSection();          // "设置"
QString databaseLocationKey();      // "数据库位置"
QString defaultDatabaseLocation();  // "\Data\Favorites.mdb"
QString defaultDatabasePath();      // program folder/Data/Favorites.mdb

// The file a stored location names: empty means the default; backslashes separate folders. A location
// that would lead out of the program folder (an absolute path, "..") is not followed: the default is used.
QString databasePathForLocation(const QString& storedLocation);

}  // namespace qg::favorites
