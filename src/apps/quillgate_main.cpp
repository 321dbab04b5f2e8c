#include <QApplication>

#include "platform/app_paths.h"
#include "platform/qt_dialogs.h"
#include "platform/web_engine_environment.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillgate"));
    qg::platform::ensureProgramFolders();

    qg::platform::QtDialogs dialogs;
    qg::shell::MainWindow window(dialogs);
    window.show();
    app.exec();
    // The shutdown sequence has run when the window closed; the process always ends with code 0.
    return 0;
}
