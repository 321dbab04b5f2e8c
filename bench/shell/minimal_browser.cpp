// The yardstick of the start-up benchmark: a program that only shows one QWebEngineView on the given page,
// started under the same web engine environment as quillgate.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include "platform/web_engine_environment.h"

int main(int argc, char* argv[]) {
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QWebEngineView view;
    // As browsers do, and as the start-up benchmark watches for.
    QObject::connect(&view, &QWebEngineView::titleChanged, &view, &QWidget::setWindowTitle);
    view.resize(1024, 770);
    view.load(QUrl(QString::fromLocal8Bit(argc > 1 ? argv[1] : "about:blank")));
    view.show();
    return app.exec();
}
