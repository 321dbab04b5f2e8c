#pragma once

#include <QString>
#include <optional>

#include "modules/current_module.h"
#include "modules/form_module.h"

// What the module manager's 保存模块 and 载入模块 do with the current module and the module files, apart
// from the window.
namespace qg::modules {

struct ModuleSaveResult {
    enum class Outcome {
        Saved,        // current, and written to its file
        WriteFailed,  // current, but not written (no module folder, a name that is no file name)
        Refused,      // no name, a name too long for a file name, or a field that would not come back from
                      // the file: neither current nor written
    };
    Outcome outcome = Outcome::Refused;
    QString message;  // what the user is told
};

// Makes module the current module and writes it to folder/<name>.wmk, replacing the file whole. A module
// whose file would load as another module is refused before anything changes.
ModuleSaveResult saveModule(const FormModule& module, const QString& folder, CurrentModule& current);

// Reads the file at path and makes its text the current module; the module, named after the file, with its
// whole steps. Nothing changes when the file cannot be read.
std::optional<FormModule> loadModule(const QString& path, CurrentModule& current);

}  // namespace qg::modules
