#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qg::testing {

// Points XDG_DATA_HOME and XDG_CONFIG_HOME at a fresh temporary folder for the life of the object, so that
// the program folder and the settings files of a test are its own. Restores the old values afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString root() const { return dir_.path(); }
    QString dataHome() const { return dir_.path() + QStringLiteral("/data"); }
    QString configHome() const { return dir_.path() + QStringLiteral("/config"); }

    // Writes one "key=value" into [group] of configHome()/quillgate/<fileName> (e.g. "quillgate.conf").
    void setSetting(const QString& fileName, const QString& groupAndKey, const QString& value) const;

private:
    QTemporaryDir dir_;
    QByteArray oldData_;
    QByteArray oldConfig_;
    bool hadData_;
    bool hadConfig_;
};

}  // namespace qg::testing
