#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "modules/form_module.h"

// What recording makes of the user's actions in the right-hand browser: steps of the module manager's
// list. A field gets one 填写 step with the text it ends up holding, a list one 选择 step with the option
// chosen last; a box ticked gets a 选择 step, which clearing it again takes away; every click of a button or
// link is a 点击 step. Fields merge only with steps recorded on the same page: a form filled again after a
// submit gets steps of its own.
namespace qg::modules {

struct RecordedAction {
    enum class Kind { Fill, Select, Tick, Untick, Click };
    Kind kind = Kind::Click;
    QString name;
    QString id;
    QString tagName;
    QString value;  // the text of a fill, the option index of a select

    // From the page's report [operation, name, id, tagName, value]; nothing for anything else.
    static std::optional<RecordedAction> fromReport(const QVariantList& arguments);
};

// The step of an action, naming the element as the picker does: by name when it has one, else by id.
ModuleStep recordedStep(const RecordedAction& action);

struct StepListChange {
    enum class Kind { None, Append, Replace, Remove };
    Kind kind = Kind::None;
    qsizetype index = -1;  // the row replaced or removed
    ModuleStep step;       // the row appended or its new content

    bool operator==(const StepListChange&) const = default;
};

// How the list of steps changes for an action; pageStart is the first row recorded on the current page.
StepListChange recordedChange(const QList<ModuleStep>& steps, qsizetype pageStart,
                              const RecordedAction& action);

}  // namespace qg::modules
