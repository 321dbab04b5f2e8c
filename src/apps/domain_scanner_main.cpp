#include <QApplication>

#include "platform/qt_dialogs.h"
#include "scanner/scanner_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("domain-scanner"));

    qg::platform::QtDialogs dialogs;
    qg::scanner::ScannerWindow window(dialogs);
    window.show();
    app.exec();
    return 0;
}
