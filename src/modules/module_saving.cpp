#include "modules/module_saving.h"

#include "modules/module_file.h"
#include "modules/module_text.h"

namespace qg::modules {

ModuleSaveResult saveModule(const FormModule& module, const QString& folder, CurrentModule& current) {
    if (module.name.isEmpty()) {
        // A file named ".wmk" would be hidden and hold no name to load it back by.
        return {ModuleSaveResult::Outcome::Refused, QStringLiteral("保存失败：没有填写模块名称。")};
    }
    // Checked before the module becomes current: the runner would otherwise use steps that the file
    // cannot give back.
    if (const QString tooLong = moduleNameLengthProblem(module.name); !tooLong.isEmpty()) {
        return {ModuleSaveResult::Outcome::Refused, tooLong};
    }
    if (const auto unsavable = findUnsavableField(module)) {
        return {ModuleSaveResult::Outcome::Refused, unsavable->message()};
    }
    current.setModule(module);
    if (writeModuleFile(folder, module)) {
        return {ModuleSaveResult::Outcome::Saved, QStringLiteral("保存成功")};
    }
    return {ModuleSaveResult::Outcome::WriteFailed, QStringLiteral("保存失败")};
}

std::optional<FormModule> loadModule(const QString& path, CurrentModule& current) {
    const std::optional<QString> text = readModuleText(path);
    if (!text) {
        return std::nullopt;
    }
    current.setText(*text, moduleNameFromPath(path));
    FormModule module = current.module();
    module.name = current.name();
    return module;
}

}  // namespace qg::modules
