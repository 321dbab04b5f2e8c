// Logic of the browser basics without windows: the pop-up tally and Qt's own texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include "shell/popup_tally.h"
#include "shell/qt_translations.h"

namespace qg::shell {
namespace {

// ---- Pop-up tally ---------------------------------------------------------------------------------------

TEST(PopupTally, CountsPerPageAndStartsAgainWithEachLoad) {
    PopupTally tally;
    const int a = 0;
    const int b = 0;
    EXPECT_EQ(tally.block(&a), 1);
    EXPECT_EQ(tally.block(&a), 2);
    EXPECT_EQ(tally.block(&b), 1);
    tally.pageLoadStarted(&a);
    EXPECT_EQ(tally.count(&a), 0);
    EXPECT_EQ(tally.count(&b), 1);
    EXPECT_EQ(tally.block(&a), 1);
    EXPECT_TRUE(PopupTally::statusText(20).contains(QStringLiteral("20")));
}

// ---- Qt's own texts ------------------------------------------------------------------------------------

TEST(QtTranslations, QtsOwnButtonsAndFileDialogsSpeakChinese) {
    const QList<QTranslator*> installed = installQtChineseTranslations(*QCoreApplication::instance());
    ASSERT_EQ(installed.size(), 2) << "the Qt translations package is not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace qg::shell
