/*
 * Converts a step to and from its seven texts in one fixed order, so fromFields(step.fields(), 0)
 * gives back an equal step.
 */
#include "modules/form_module.h"

namespace qg::modules {

QStringList ModuleStep::fields() const {
    return {operation, value, identifierKind, identifier, regexPrefix, regexSuffix, tag};
}

ModuleStep ModuleStep::fromFields(const QStringList& fields, qsizetype first) {
    // first is an offset into a flat list, so several steps can lie back to back: first = 7 reads
    // fields 7 to 13, the second step.
    return {fields.at(first),     fields.at(first + 1), fields.at(first + 2), fields.at(first + 3),
            fields.at(first + 4), fields.at(first + 5), fields.at(first + 6)};
}

}  // namespace qg::modules
