/*
 * Remembers the last module path and the two window sizes in the INI file at path_. Each call
 * opens its own QSettings on that file, so a value reaches the file as soon as it is set, and a
 * read sees the file as it stands. Sizes are kept as "WxH" text and are checked again by size()
 * whenever they are read.
 */
#include "modules/module_state.h"

#include <QSettings>

namespace qg::modules {

namespace {

QString sizeText(const QSize& size) {
    // For example, a size of 800 by 600 is stored as "800x600", which size() splits back at the
    // 'x'.
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace

QString ModuleState::lastModule() const {
    const QSettings file(path_, QSettings::IniFormat);
    return file.value(QStringLiteral("modules/last_module")).toString();
}

void ModuleState::setLastModule(const QString& modulePath) {
    setValue("modules/last_module", modulePath);
}

QSize ModuleState::managerSize() const {
    return size("windows/manager_size");
}

void ModuleState::setManagerSize(const QSize& size) {
    setValue("windows/manager_size", sizeText(size));
}

QSize ModuleState::editorSize() const {
    return size("windows/editor_size");
}

void ModuleState::setEditorSize(const QSize& size) {
    setValue("windows/editor_size", sizeText(size));
}

QSize ModuleState::size(const char* key) const {
    const QSettings file(path_, QSettings::IniFormat);
    // A missing key gives empty text, and that splits into one empty part, so the key reads as no
    // size.
    const QStringList parts = file.value(QString::fromLatin1(key)).toString().split(u'x');
    bool widthOk = false;
    bool heightOk = false;
    // When there are not exactly two parts, neither toInt runs, both flags stay false, and the
    // check below rejects the value.
    const QSize size =
        parts.size() == 2 ? QSize(parts.at(0).toInt(&widthOk), parts.at(1).toInt(&heightOk)) : QSize();
    // A hand-edited file with nonsense in it gives no size, never a window of no or a giant size.
    return widthOk && heightOk && size.width() > 0 && size.height() > 0 && size.width() <= 10000 &&
                   size.height() <= 10000
               ? size
               : QSize();
}

void ModuleState::setValue(const char* key, const QString& value) {
    // The change is written to the file when this QSettings object is destroyed on return.
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(QString::fromLatin1(key), value);
}

}  // namespace qg::modules
