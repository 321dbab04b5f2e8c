#include "scanner/scanner_window.h"

namespace qg::scanner {

ScannerWindow::ScannerWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("域名批量扫描-Quillgate"));
    setFixedSize(590, 478);
}

}  // namespace qg::scanner
