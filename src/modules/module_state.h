#pragma once

#include <QSize>
#include <QString>

// What the module windows remember between runs of the program: the module used last and the sizes the
// user gave the manager and the step editor. An INI file of the program's own, written as things change.
namespace qg::modules {

class ModuleState {
public:
    // The file, e.g. Data/modules.ini in the program folder; a missing file remembers nothing.
    explicit ModuleState(QString path) : path_(std::move(path)) {}

    // The module file saved or loaded last; empty when none.
    QString lastModule() const;
    void setLastModule(const QString& modulePath);

    // An invalid size when none was kept.
    QSize managerSize() const;
    void setManagerSize(const QSize& size);
    QSize editorSize() const;
    void setEditorSize(const QSize& size);

private:
    QSize size(const char* key) const;
    void setValue(const char* key, const QString& value);

    QString path_;
};

}  // namespace qg::modules
