/*
 * Keeps the module text together with its parsed header and fields. setText and setModule go
 * through amendText, which re-parses on every change, and only setText renames the module and
 * advances the replacement count.
 */
#include "modules/current_module.h"

#include "modules/module_text.h"

namespace qg::modules {

FormModule CurrentModule::module() const {
    return parseModuleText(text_);
}

void CurrentModule::setText(const QString& text, const QString& name) {
    amendText(text);
    name_ = text.isEmpty() ? QString() : name;
    ++replacements_;
}

void CurrentModule::amendText(const QString& text) {
    ModuleTextParts parts = splitModuleText(text);
    text_ = text;
    header_ = std::move(parts.header);
    fields_ = std::move(parts.fields);
}

void CurrentModule::setModule(const FormModule& module) {
    setText(buildModuleText(module), module.name);
}

}  // namespace qg::modules
