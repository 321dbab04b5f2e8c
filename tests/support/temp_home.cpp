/*
 * Points the XDG data and config variables at folders inside a temporary directory, restores them
 * on destruction, and writes single INI settings into that config tree.
 */
#include "temp_home.h"

#include <QDir>
#include <QSettings>

namespace qg::testing {

// The initializer list captures the old values before the body overwrites them, and the flags tell
// an empty value apart from an unset one.
TempHome::TempHome()
    : oldData_(qgetenv("XDG_DATA_HOME")),
      oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      hadData_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome() + QStringLiteral("/quillgate"));
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
}

TempHome::~TempHome() {
    if (hadData_) {
        qputenv("XDG_DATA_HOME", oldData_);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
    if (hadConfig_) {
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

void TempHome::setSetting(const QString& fileName, const QString& groupAndKey, const QString& value) const {
    QSettings file(configHome() + QStringLiteral("/quillgate/") + fileName, QSettings::IniFormat);
    file.setValue(groupAndKey, value);
    file.sync();
}

}  // namespace qg::testing
