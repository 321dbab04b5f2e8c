#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "scanner/check_box_table.h"
#include "scanner/scan_control.h"
#include "scanner/scan_progress.h"
#include "scanner/scan_runner.h"

class QAction;
class QComboBox;
class QLabel;
class QSpinBox;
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
class ScanJournal;

// The domain scanner's window: character, length and top-level-domain boxes, the name list, the result
// list, and the buttons that generate, scan, import and export. The scan runs on the window's event loop
// beside everything else (dialogs included); the status line says where it stands. The result list's
// context menu copies rows and exports them as CSV.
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
    ScanLoop* scanLoop() const { return scan_; }
    QLabel* statusLine() const { return status_; }
    QAction* copyRowsAction() const { return copyRows_; }
    QAction* copyDomainsAction() const { return copyDomains_; }
    QAction* exportResultsAction() const { return exportResults_; }
    QComboBox* queryMethodBox() const { return method_; }
    QSpinBox* parallelBox() const { return parallel_; }
    QSpinBox* perSecondBox() const { return perSecond_; }

    // At start-up: when a scan was cut off by a crash, asks whether to go on with it and, if so, restores
    // its list, boxes and rows and goes on from the first line without its answer.
    void offerToResume();
    // Where the record of a running scan is kept.
    static QString journalFolder();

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
    // The selected rows to the clipboard: as tab-separated text, or their domains one per line.
    void copyRows();
    void copyDomains();
    // All rows to a CSV file chosen in the file dialog.
    void exportResults();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(const QString& objectName, const QString& caption, const QRect& geometry);
    void createBoxes();
    void createResultList();
    void createQueryControls();
    void saveQuerySettings();
    void showPendingRows();
    void placeControls();
    void onScanEnded(ScanEnd how);
    QList<ScanRow> selectedRows() const;

    platform::Dialogs& dialogs_;
    CheckBoxTable boxes_;
    NameListEdit* nameList_ = nullptr;
    QLineEdit* singleName_ = nullptr;
    ResultListModel* results_ = nullptr;
    QTableView* resultView_ = nullptr;
    HttpFetcher* fetcher_ = nullptr;
    ScanControl control_;
    ScanLoop* scan_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* copyRows_ = nullptr;
    QAction* copyDomains_ = nullptr;
    QAction* exportResults_ = nullptr;
    ScanProgress progress_;
    QElapsedTimer clock_;
    QTimer statusUpdate_;
    // Rows found but not yet shown: the list shows them in batches, because repainting it for every name
    // would halve the scan's speed.
    QList<ScanRow> pendingRows_;
    QTimer rowBatch_;
    QString lastFolder_;
    QComboBox* method_ = nullptr;
    QSpinBox* parallel_ = nullptr;
    QSpinBox* perSecond_ = nullptr;
    bool parallelSet_ = false;  // the user chose a number of requests at once
    std::unique_ptr<ScanJournal> journal_;
    QTimer journalCommit_;
};

}  // namespace qg::scanner
