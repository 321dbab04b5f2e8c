#pragma once

#include <QString>
#include <QStringList>

#include "modules/form_module.h"

// The module that the runner and the posting mode use. The main program holds one from start to exit; the
// module manager replaces it on save and load. Its text, header and fields always describe the same module:
// every change of the text parses the other two at once.
namespace qg::modules {

class CurrentModule {
public:
    // No module: empty text, empty header and fields.
    bool isEmpty() const { return text_.isEmpty(); }

    // The whole module text as in the file.
    const QString& text() const { return text_; }
    // [mode, forumType]; empty while there is no module.
    const QStringList& header() const { return header_; }
    // All step fields, seven per step; an incomplete group at the end is kept, but is no step.
    const QStringList& fields() const { return fields_; }
    // The runner's end bound.
    qsizetype fieldCount() const { return fields_.size(); }

    QString mode() const { return header_.value(0); }
    QString forumType() const { return header_.value(1); }

    // The module the text describes, without a name (the text does not hold one).
    FormModule module() const;

    // The module's name (its file's base name) where known: the text does not hold it.
    const QString& name() const { return name_; }

    // Makes text the current module, named name; the empty text leaves no module. Each call counts as a
    // module made current, which sends the runner back to the first step.
    void setText(const QString& text, const QString& name = {});
    // Changes the text of the module in place (the runner storing what it cleaned): no module is made
    // current, so the runner keeps its place.
    void amendText(const QString& text);
    // How often a module was made current; the runner compares it to notice a new one.
    quint64 replacements() const { return replacements_; }
    // Makes the text of module the current module, under its name.
    void setModule(const FormModule& module);
    void clear() { setText(QString()); }

private:
    QString text_;
    QString name_;
    QStringList header_;
    QStringList fields_;
    quint64 replacements_ = 0;
};

}  // namespace qg::modules
