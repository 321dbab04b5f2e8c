/*
 * Builds the texts that a step-list row shows from a step's fields, and maps the mode's radio
 * buttons to mode texts and back.
 */
#include "modules/step_rows.h"

namespace qg::modules {

QString stepCaption(int number) {
    return QStringLiteral("第%1步").arg(number);
}

StepRowTexts stepRowTexts(const ModuleStep& step, int number) {
    // For example, kind id and identifier q give 标识 "id=q"; an empty prefix and suffix give just
    // "————".
    return {stepCaption(number), step.operation, step.identifierKind + u'=' + step.identifier,
            step.regexPrefix + QStringLiteral("————") + step.regexSuffix};
}

QList<ModuleStep> stepsOfFields(const QStringList& fields) {
    QList<ModuleStep> steps;
    // With 15 fields and 7 per step, groups start at 0 and 7; 14 + 7 > 15 ends the loop, so the
    // last field makes no step.
    for (qsizetype first = 0; first + ModuleStep::kFieldCount <= fields.size();
         first += ModuleStep::kFieldCount) {
        steps.append(ModuleStep::fromFields(fields, first));
    }
    return steps;
}

QString modeOfChoice(int choice) {
    return choice >= 0 && choice < kModeChoiceCount ? QString::number(choice + 1) : QString();
}

// Only "1", "2" or "3" match; empty text gives -1, because modeOfChoice gives empty text for no
// choice from 0 to 2.
int choiceOfMode(const QString& mode) {
    for (int choice = 0; choice < kModeChoiceCount; ++choice) {
        if (mode == modeOfChoice(choice)) {
            return choice;
        }
    }
    return -1;
}

QStringList forumTypeChoices() {
    return {QStringLiteral("不支持"), QStringLiteral("discuz论坛"), QStringLiteral("phpwind论坛")};
}

}  // namespace qg::modules
