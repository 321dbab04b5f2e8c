#pragma once

#include <QString>

namespace qg::platform {

// Gives a file the permissions a new document of the user gets (0666 less the process's umask), and a
// folder with everything below it those of a new folder (0777 less the umask). For files that a library
// writes owner-only although they are the user's ordinary documents (printed PDFs, saved pages). False when
// a permission could not be set.
bool giveUsualPermissions(const QString& path);

}  // namespace qg::platform
