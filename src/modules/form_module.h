#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A form-fill module: the recipe of steps that the runner performs on a page, its run mode and the forum type
// whose attachments the posting mode converts.
namespace qg::modules {

// One step: seven texts, in the order they have in the file, in the manager's list and in CurrentModule.
struct ModuleStep {
    static constexpr int kFieldCount = 7;

    QString operation;       // "填写", "点击", "选择" or empty
    QString value;           // fill text, or the option index for "选择"
    QString identifierKind;  // "name" or "id"
    QString identifier;      // text the element's property must contain
    QString regexPrefix;     // text in front of the captured fragment (semi-automatic)
    QString regexSuffix;     // text behind the captured fragment (semi-automatic)
    QString tag;             // INPUT, SELECT, TEXTAREA, IFRAME, ...

    // The seven fields in order.
    QStringList fields() const;
    // The step made of fields[first] .. fields[first + 6]; the caller makes sure all seven are there.
    static ModuleStep fromFields(const QStringList& fields, qsizetype first);

    bool operator==(const ModuleStep&) const = default;
};

struct FormModule {
    QString name;       // the file's base name; the text of the module does not hold it
    QString mode;       // "1" manual, "2" semi-automatic, "3" fully automatic, or empty
    QString forumType;  // "不支持", "discuz论坛", "phpwind论坛" or empty
    QList<ModuleStep> steps;

    bool operator==(const FormModule&) const = default;
};

}  // namespace qg::modules
