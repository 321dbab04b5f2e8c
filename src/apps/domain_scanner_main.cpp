#include <QApplication>

#include "scanner/scanner_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("domain-scanner"));

    qg::scanner::ScannerWindow window;
    window.show();
    app.exec();
    return 0;
}
