// Qt's own texts (dialog buttons, file dialogs) in Chinese, for both programs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "platform/qt_translations.h"

namespace {

using namespace qg::platform;

// The call returns the translators it installed; anything but two means Qt's translation files are
// missing on this machine.
TEST(QtTranslations, QtsOwnButtonsAndFileDialogsSpeakChinese) {
    const QList<QTranslator*> installed = installQtChineseTranslations(*QCoreApplication::instance());
    ASSERT_EQ(installed.size(), 2) << "the Qt translations package is not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
              QStringLiteral("是(&Y)"));  // the button of the resume question
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    // Removing and deleting the translators brings back the untranslated texts, as the last check
    // shows, so later tests in this process see English again.
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
