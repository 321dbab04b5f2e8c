#pragma once

#include <QByteArray>
#include <QDate>

// The version check against the maker's "/1.txt".
namespace qg::shell {

// Start-up checks for an update only on Saturdays (local clock).
bool isUpdateCheckDay(const QDate& today);

// The file announces a new version when its whole text, read as GBK, is exactly "更新" (no trimming).
bool announcesUpdate(const QByteArray& body);

}  // namespace qg::shell
