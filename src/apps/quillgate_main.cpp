#include <QApplication>

#include "platform/app_paths.h"
#include "platform/web_engine_environment.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillgate"));
    qg::platform::ensureProgramFolders();

    qg::shell::MainWindow window;
    window.show();
    app.exec();
    return 0;
}
