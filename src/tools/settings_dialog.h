#pragma once

#include <QDialog>

#include "platform/settings.h"

class QLineEdit;

namespace qg::platform {
class Dialogs;
}

namespace qg::tools {

class SettingsStore;

// Internet选项: the program's own settings (home page, search page, the three search hosts, the maker's
// site, the favorites folder). OK checks every value and writes the settings file; an invalid value or a
// failed write is reported and the dialog stays open with nothing saved. 取消 changes nothing.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(SettingsStore& store, platform::Dialogs& dialogs, QWidget* parent);

    // The values written by OK.
    const platform::QuillgateSettings& saved() const { return settings_; }

    void accept() override;

private:
    QLineEdit* addField(const char* objectName, const QString& value);

    SettingsStore& store_;
    platform::Dialogs& dialogs_;
    platform::QuillgateSettings settings_;
    QLineEdit* homePage_ = nullptr;
    QLineEdit* searchPage_ = nullptr;
    QLineEdit* baiduHost_ = nullptr;
    QLineEdit* googleHost_ = nullptr;
    QLineEdit* xunleiHost_ = nullptr;
    QLineEdit* makerSite_ = nullptr;
    QLineEdit* favoritesFolder_ = nullptr;
};

}  // namespace qg::tools
