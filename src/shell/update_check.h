#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// The version check against the maker's "/1.txt".
namespace qg::shell {

// Start-up checks for an update only on Saturdays (local clock).
bool isUpdateCheckDay(const QDate& today);

// The file announces a new version when its whole text, read as GBK, is exactly "更新" (no trimming).
bool announcesUpdate(const QByteArray& body);

// What the check says when the version file could not be read: status is the HTTP status that came
// instead, or 0 when the site could not be reached at all.
QString updateCheckFailureText(int status);

}  // namespace qg::shell
