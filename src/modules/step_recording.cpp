/*
 * Turns the page's report of a user action into a step, and decides how the step list changes for
 * it. fromReport checks and unpacks the report. recordedStep names the element by name, or else by
 * id, and picks the operation. recordedChange looks from pageStart onward for an earlier step on
 * the same element, then appends, replaces, removes or leaves the list as it is.
 */
#include "modules/step_recording.h"

namespace qg::modules {

namespace {

const QString kFill = QStringLiteral("填写");
const QString kClick = QStringLiteral("点击");
const QString kSelect = QStringLiteral("选择");

// The same operation on the same element.
bool sameTarget(const ModuleStep& a, const ModuleStep& b) {
    return a.operation == b.operation && a.identifierKind == b.identifierKind &&
           a.identifier == b.identifier && a.tag == b.tag;
}

}  // namespace

std::optional<RecordedAction> RecordedAction::fromReport(const QVariantList& arguments) {
    if (arguments.size() != 5) {
        return std::nullopt;
    }
    // The position in this list is the Kind value, so the order must match the enum: Fill, Select,
    // Tick, Untick, Click. An unknown word gives -1 and no action.
    static const QStringList kinds{"fill", "select", "tick", "untick", "click"};
    const qsizetype kind = kinds.indexOf(arguments.at(0).toString());
    if (kind < 0 || arguments.at(3).toString().isEmpty()) {
        return std::nullopt;  // every element has a tag name
    }
    return RecordedAction{static_cast<Kind>(kind), arguments.at(1).toString(), arguments.at(2).toString(),
                          arguments.at(3).toString(), arguments.at(4).toString()};
}

ModuleStep recordedStep(const RecordedAction& action) {
    ModuleStep step;
    step.identifierKind = action.name.isEmpty() ? QStringLiteral("id") : QStringLiteral("name");
    step.identifier = action.name.isEmpty() ? action.id : action.name;
    step.tag = action.tagName;
    switch (action.kind) {
        case RecordedAction::Kind::Fill:
            step.operation = kFill;
            step.value = action.value;
            break;
        case RecordedAction::Kind::Select:
            step.operation = kSelect;
            step.value = action.value;
            break;
        // A tick and an untick carry no value and both become 选择, so an untick's step matches the
        // tick's step under sameTarget.
        case RecordedAction::Kind::Tick:
        case RecordedAction::Kind::Untick:
            step.operation = kSelect;
            break;
        case RecordedAction::Kind::Click:
            step.operation = kClick;
            break;
    }
    return step;
}

StepListChange recordedChange(const QList<ModuleStep>& steps, qsizetype pageStart,
                              const RecordedAction& action) {
    const ModuleStep step = recordedStep(action);
    // Clicks never merge: two clicks on the same button give two rows.
    if (action.kind == RecordedAction::Kind::Click) {
        return {StepListChange::Kind::Append, steps.size(), step};
    }
    qsizetype found = -1;
    // Rows before pageStart were recorded on an earlier page and never merge; a negative pageStart
    // counts as 0.
    for (qsizetype index = qMax<qsizetype>(pageStart, 0); index < steps.size(); ++index) {
        if (sameTarget(steps.at(index), step)) {
            found = index;
            break;
        }
    }
    // An untick removes the row of the matching tick; without one, nothing changes.
    if (action.kind == RecordedAction::Kind::Untick) {
        return found >= 0 ? StepListChange{StepListChange::Kind::Remove, found, steps.at(found)}
                          : StepListChange{};
    }
    if (found < 0) {
        return {StepListChange::Kind::Append, steps.size(), step};
    }
    // The same step again, such as the same option chosen twice, needs no change.
    if (steps.at(found) == step) {
        return {};
    }
    // The step keeps what the user may have entered in its other fields since.
    ModuleStep changed = steps.at(found);
    changed.value = step.value;
    return {StepListChange::Kind::Replace, found, changed};
}

}  // namespace qg::modules
