#include <QApplication>

#include "apps/quillgate_features.h"
#include "favorites/favorites_session.h"
#include "platform/app_paths.h"
#include "platform/qt_dialogs.h"
#include "platform/text_codecs.h"
#include "platform/web_engine_environment.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    // Every file is read and written in GBK: without the codecs they would silently come out empty.
    if (qg::platform::QtDialogs codecDialogs; !qg::platform::confirmGbkTextAvailable(codecDialogs)) {
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("quillgate"));
    qg::platform::ensureProgramFolders();

    qg::platform::QtDialogs dialogs;
    // Outlives the window: its pane lives in the window's favorites frame until the window is gone.
    qg::favorites::FavoritesSession favorites(dialogs);

    qg::shell::MainWindow window(dialogs);
    qg::apps::QuillgateFeatures features(window, &favorites);
    window.show();
    app.exec();
    // The shutdown sequence runs while the features are still there (it has already run when the window
    // was closed by the user).
    window.close();
    // The process always ends with code 0.
    return 0;
}
