#pragma once

#include <QWidget>

namespace qg::scanner {

// The domain scanner's window.
class ScannerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScannerWindow(QWidget* parent = nullptr);
};

}  // namespace qg::scanner
