/*
 * Loads Qt's own Chinese (China) catalogs for the base library and the web engine, installs them
 * on the application and returns those that worked.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace qg::platform {

QList<QTranslator*> installQtChineseTranslations(QCoreApplication& app) {
    // Whatever the desktop's language: the program speaks Chinese throughout.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QList<QTranslator*> installed;
    for (const char* catalog : {"qtbase", "qtwebengine"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalog missing from Qt's translations folder, or refused on install, is skipped and
        // its translator freed. Installed translators are parented to app, which deletes them.
        if (translator->load(chinese, QString::fromLatin1(catalog), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator.get())) {
            translator->setParent(&app);
            installed.append(translator.release());
        }
    }
    return installed;
}

}  // namespace qg::platform
