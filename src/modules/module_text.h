#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "modules/form_module.h"

// The text of a module, as it stands in a .wmk file: mode "|$|" forumType "|@|", then per step "|$|" before
// each of its seven fields. There is no escaping, so a field must not hold a separator.
namespace qg::modules {

inline const QString kFieldSeparator = QStringLiteral("|$|");
inline const QString kHeaderEnd = QStringLiteral("|@|");
inline const QString kStepsStart = QStringLiteral("|@||$|");

// A module text cut into its header [mode, forumType] and its flat list of step fields, seven per step. An
// incomplete group at the end stays in fields (it is no step). The empty text gives two empty lists; any
// other text a header of two entries.
struct ModuleTextParts {
    QStringList header;
    QStringList fields;
};
ModuleTextParts splitModuleText(const QString& text);

// The module of a text; its name is left empty (the file name holds it). Never fails: a text without
// "|@||$|", or whose header has no "|$|", is a module without steps, with an empty forum type where there is
// none.
FormModule parseModuleText(const QString& text);

// The text of a module, without its name.
QString buildModuleText(const FormModule& module);

// A field whose text would not come back from the module's file: it holds a separator, ends with the
// start of one that the following separator completes ("a|$" before "|$|"), or holds half of a UTF-16
// surrogate pair, which no file encoding can spell (it would read back as U+001A).
struct UnsavableField {
    int step = 0;     // 1-based step number; 0 for the mode and the forum type
    int field = 0;    // 1-7 inside a step; 1 the mode, 2 the forum type when step is 0
    QString label;    // the field's name as the windows show it
    QString pattern;  // the separator it holds, or the part of one that it ends with
    bool endsWithPattern = false;
    bool loneSurrogate = false;  // pattern then names it, e.g. "U+D800"

    // A sentence for the user that names the field, e.g. 第2步的“标识”含有分隔符“|$|”……
    QString message() const;
};

// The first field of the module, in file order, that the module's file would not give back; nothing when the
// file would load as exactly this module.
std::optional<UnsavableField> findUnsavableField(const FormModule& module);

}  // namespace qg::modules
