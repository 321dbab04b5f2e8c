#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "scanner/check_box_table.h"
#include "scanner/scan_control.h"
#include "scanner/scan_runner.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace qg::platform {
class Dialogs;
}

namespace qg::scanner {

class HttpFetcher;
class NameListEdit;
class ResultListModel;

// The domain scanner's window: character, length and top-level-domain boxes, the name list, the result
// list, and the buttons that generate, scan, import and export. The scan runs inside the "开始" click and
// keeps the window responsive while it waits for the registrar.
class ScannerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScannerWindow(platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~ScannerWindow() override;

    const CheckBoxTable& checkBoxTable() const { return boxes_; }
    NameListEdit* nameList() const { return nameList_; }
    QLineEdit* singleName() const { return singleName_; }
    ResultListModel* results() const { return results_; }
    QTableView* resultView() const { return resultView_; }
    const ScanControl& scanControl() const { return control_; }
    HttpFetcher* fetcher() const { return fetcher_; }

public slots:
    void generateNames();
    void addName();
    void clearList();
    void clearResults();
    void startScan();
    void pauseScan();
    void stopScan();
    void importNames();
    void exportNames();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* addButton(const QString& objectName, const QString& caption, const QRect& geometry);
    void createBoxes();
    void showPendingRows();

    platform::Dialogs& dialogs_;
    CheckBoxTable boxes_;
    NameListEdit* nameList_ = nullptr;
    QLineEdit* singleName_ = nullptr;
    ResultListModel* results_ = nullptr;
    QTableView* resultView_ = nullptr;
    HttpFetcher* fetcher_ = nullptr;
    ScanControl control_;
    // Rows found but not yet shown: the list shows them in batches, because repainting it for every name
    // would halve the scan's speed.
    QList<ScanRow> pendingRows_;
    QTimer rowBatch_;
    QString lastFolder_;
};

}  // namespace qg::scanner
