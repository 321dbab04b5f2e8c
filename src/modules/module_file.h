#pragma once

#include <QString>
#include <optional>

#include "modules/form_module.h"

// Module files: Module/<name>.wmk in the program folder, holding the module's text in GBK (GB18030 for the
// characters GBK lacks), without byte-order mark or line break.
namespace qg::modules {

// Module/ in the program folder. The program does not create it on a save.
QString moduleFolder();

// The longest file name of a module, ".wmk" included, in the bytes of the file system's encoding: a save
// writes a temporary file named "." + file name + ".XXXXXXXX.tmp" first, and no name may pass 255 bytes.
inline constexpr qsizetype kLongestModuleFileNameBytes = 255 - 14;

// A name that makes one file right inside the module folder: not empty, no "/", no NUL, no lone surrogate
// (which could not be spelled as a file name and would save under another one), not too long.
bool isValidModuleName(const QString& name);

// Why the file system cannot take name, as a message for the user; empty when it can. Names with "/" and
// the like are not its business.
QString moduleNameLengthProblem(const QString& name);

// folder/<name>.wmk; empty when the name is not valid.
QString moduleFilePath(const QString& folder, const QString& name);

struct ModuleWriteResult {
    bool written = false;
    QString reason;  // why nothing was written

    explicit operator bool() const { return written; }
};

// Writes the module to folder/<module.name>.wmk, replacing the file whole or not at all. Refused, writing
// nothing, when the name is not valid or a field would not come back from the file (findUnsavableField).
ModuleWriteResult writeModuleFile(const QString& folder, const FormModule& module);

// The whole file as text; nothing when it cannot be read. Its content is not checked.
std::optional<QString> readModuleText(const QString& path);

// The module name of a file: its file name up to the last ".", so that a.b.wmk gives a.b.
QString moduleNameFromPath(const QString& path);

}  // namespace qg::modules
