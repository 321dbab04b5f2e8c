#pragma once

#include <QMainWindow>

namespace qg::shell {

// The browser's main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace qg::shell
