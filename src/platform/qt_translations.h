#pragma once

#include <QList>

class QCoreApplication;
class QTranslator;

namespace qg::platform {

// Puts Qt's own texts (dialog buttons, file dialogs, the web engine's menus) into Chinese with the
// translations installed for the system's Qt, to match the program's own texts. Returns the translators
// installed, owned by app; none when the translations are not installed.
QList<QTranslator*> installQtChineseTranslations(QCoreApplication& app);

}  // namespace qg::platform
