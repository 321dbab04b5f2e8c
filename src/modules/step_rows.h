#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "modules/form_module.h"

// How the module manager's step list shows a step: four visible texts beside the seven fields, and the
// mode's radio choice. Row numbers are 1-based.
namespace qg::modules {

// "第n步".
QString stepCaption(int number);

// The visible columns of a row: 步骤, 操作, 标识 (kind "=" identifier), 正则 (prefix "————" suffix).
struct StepRowTexts {
    QString step;
    QString operation;
    QString identifier;
    QString regex;

    bool operator==(const StepRowTexts&) const = default;
};
StepRowTexts stepRowTexts(const ModuleStep& step, int number);

// The steps of a flat field list, seven fields each; an incomplete group at the end is no step.
QList<ModuleStep> stepsOfFields(const QStringList& fields);

// The mode texts of the three radio buttons 手工, 半自动, 全自动, in order.
inline constexpr int kModeChoiceCount = 3;
// "1", "2" or "3" for choice 0, 1 or 2; empty text for no choice (-1) or anything else.
QString modeOfChoice(int choice);
// The radio button of a mode text; -1 for any other text.
int choiceOfMode(const QString& mode);

// The forum types of the "自动转换成附件：" list, in order.
QStringList forumTypeChoices();

}  // namespace qg::modules
