#pragma once

#include <QByteArrayView>
#include <QString>

// Files replaced whole or not at all. The bytes go to a temporary file in the target's folder; every write
// is checked, the file is flushed to disk and only then renamed over the target. A full disk, a file-size
// limit or a crash leaves the old file exactly as it was, never an empty or cut-off one. (QSaveFile in
// Qt 6.4 notices a failed flush only after it has already renamed the short file into place.)
namespace qg::platform {

enum class FileAccess {
    Usual,             // an existing file keeps its permissions; a new one gets the usual ones (umask)
    OwnerOnlyWhenNew,  // an existing file keeps its permissions; a new one is the owner's alone
    OwnerOnly,         // the owner's alone, whatever the old file allowed
};

struct FileWriteResult {
    bool written = false;
    QString reason;  // why the file was not written, e.g. "write: No space left on device"

    explicit operator bool() const { return written; }
};

// Replaces the file at path (the file a symbolic link points to, for a link) with bytes. On failure the
// temporary file is removed and the old file is left untouched. Temporary files that earlier writes of the
// same file left behind (".NAME.XXXXXXXX.tmp", the program killed mid-write) are removed first. The folder
// must exist.
FileWriteResult writeFileAtomically(const QString& path, QByteArrayView bytes,
                                    FileAccess access = FileAccess::Usual);

}  // namespace qg::platform
