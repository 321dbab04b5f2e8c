/*
 * Builds the modal Internet选项 dialog from the store's loaded values and, on OK, trims them, checks
 * them with settingsProblem and writes them through the store. Each value gets a QLineEdit whose
 * object name is its key, and the favorites folder row adds a button that asks platform::Dialogs
 * for a folder. settings_ holds the loaded values until a save succeeds and replaces them, so
 * saved() returns the loaded values when OK failed or was never pressed.
 */
#include "tools/settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "tools/settings_store.h"

namespace qg::tools {

SettingsDialog::SettingsDialog(SettingsStore& store, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), store_(store), dialogs_(dialogs), settings_(store.load()) {
    setObjectName(QStringLiteral("Internet选项"));
    setWindowTitle(QStringLiteral("Internet选项"));
    setModal(true);

    homePage_ = addField("home_page", settings_.homePage);
    searchPage_ = addField("search_page", settings_.searchPage);
    baiduHost_ = addField("baidu_host", settings_.baiduHost);
    googleHost_ = addField("google_host", settings_.googleHost);
    xunleiHost_ = addField("xunlei_host", settings_.xunleiHost);
    makerSite_ = addField("maker_site", settings_.makerSite);
    favoritesFolder_ = addField("favorites_folder", settings_.favoritesFolder);

    auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setObjectName(QStringLiteral("browse_favorites_folder"));
    // An empty answer from the folder chooser leaves the typed folder as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder =
            dialogs_.chooseFolder(this, QStringLiteral("收藏夹文件夹"), favoritesFolder_->text());
        if (!folder.isEmpty()) {
            favoritesFolder_->setText(folder);
        }
    });
    // The edit box and its button share one row, so the form gives the pair a single label.
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(favoritesFolder_);
    folderRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("主页："), homePage_);
    form->addRow(QStringLiteral("搜索页面："), searchPage_);
    form->addRow(QStringLiteral("百度搜索主机："), baiduHost_);
    form->addRow(QStringLiteral("GOOGLE搜索主机："), googleHost_);
    form->addRow(QStringLiteral("迅雷搜索主机："), xunleiHost_);
    form->addRow(QStringLiteral("官方网站："), makerSite_);
    form->addRow(QStringLiteral("收藏夹文件夹："), folderRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    // The width is fixed at 520 and the height follows the layout's hint, so all seven rows fit
    // without empty space.
    resize(520, sizeHint().height());
}

// The field is parented to the dialog, which deletes it; the layouts only place it.
QLineEdit* SettingsDialog::addField(const char* objectName, const QString& value) {
    auto* field = new QLineEdit(value, this);
    field->setObjectName(QString::fromUtf8(objectName));
    return field;
}

void SettingsDialog::accept() {
    // Starts from the loaded settings, so any member the dialog does not edit keeps its loaded
    // value.
    platform::QuillgateSettings edited = settings_;
    // Spaces around a value are a slip of the keyboard; spaces inside are refused by the checks.
    edited.homePage = homePage_->text().trimmed();
    edited.searchPage = searchPage_->text().trimmed();
    edited.baiduHost = baiduHost_->text().trimmed();
    edited.googleHost = googleHost_->text().trimmed();
    edited.xunleiHost = xunleiHost_->text().trimmed();
    edited.makerSite = makerSite_->text().trimmed();
    while (edited.makerSite.endsWith(u'/')) {
        edited.makerSite.chop(1);
    }
    edited.favoritesFolder = favoritesFolder_->text().trimmed();

    // Only the first invalid value is reported; the fields keep the user's text so it can be
    // corrected.
    const QString problem = settingsProblem(edited);
    if (!problem.isEmpty()) {
        platform::showMessage(dialogs_, this, problem, windowTitle(), platform::MessageButtons::Ok,
                              platform::MessageIcon::Warning);
        return;
    }
    const platform::FileWriteResult written = store_.save(edited);
    // A failed write leaves settings_ unchanged and the dialog open.
    if (!written) {
        platform::showMessage(dialogs_, this, QStringLiteral("设置未能保存：%1").arg(written.reason),
                              windowTitle(), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        return;
    }
    // settings_ changes only after the store reports success, so saved() never holds values the
    // store refused.
    settings_ = edited;
    QDialog::accept();
}

}  // namespace qg::tools
