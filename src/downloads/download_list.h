#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace qg::downloads {

class Downloads;

// The downloads list "下载": one row per download of this run with its state, and cancel, open and
// open-folder for the selected row.
class DownloadList : public QWidget {
    Q_OBJECT
public:
    DownloadList(Downloads& downloads, QWidget* window);

    QTreeWidget* rows() const { return rows_; }

private:
    void refresh(int index);
    void updateButtons();
    int selectedIndex() const;

    Downloads& downloads_;
    QTreeWidget* rows_;
    QPushButton* cancel_;
    QPushButton* open_;
    QPushButton* openFolder_;
};

}  // namespace qg::downloads
