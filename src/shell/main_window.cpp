#include "shell/main_window.h"

namespace qg::shell {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("- Quillgate"));
    setGeometry(0, 0, 1024, 770);
}

}  // namespace qg::shell
