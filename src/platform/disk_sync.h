#pragma once

#include <QString>

namespace qg::platform {

// Forces what was written to a file, or a folder's entries after a rename, onto the disk, so that a crash
// right afterwards cannot leave a renamed but empty file. False when the path cannot be opened or the flush
// fails.
bool syncToDisk(const QString& path);

}  // namespace qg::platform
