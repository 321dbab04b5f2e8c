#include "scanner/scanner_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "platform/dialogs.h"
#include "platform/settings.h"
#include "scanner/http_fetch.h"
#include "scanner/name_generator.h"
#include "scanner/name_list_edit.h"
#include "scanner/name_list_file.h"
#include "scanner/result_list_model.h"
#include "scanner/scan_runner.h"
#include "scanner/slot_table.h"

namespace qg::scanner {

namespace {

// The client area that, with a usual frame, makes the outer rectangle 590 × 478.
constexpr QSize kClientSize(584, 446);

platform::FileDialogRequest nameListFileRequest(const QString& folder) {
    platform::FileDialogRequest request;
    request.folder = folder;
    request.filter = QStringLiteral("*.txt");
    request.defaultExtension = QStringLiteral("txt");
    return request;
}

}  // namespace

ScannerWindow::ScannerWindow(platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), fetcher_(new HttpFetcher(this)) {
    setWindowTitle(QStringLiteral("域名批量扫描-Quillgate"));
    // The captions were laid out for a 12-pixel font; a larger one would not fit the small boxes.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    // Boxes as narrow as 26 pixels: little room between the tick and the caption.
    setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    move(50, 50);
    setFixedSize(kClientSize);

    createBoxes();
    rowBatch_.setSingleShot(true);
    rowBatch_.setInterval(100);
    connect(&rowBatch_, &QTimer::timeout, this, &ScannerWindow::showPendingRows);

    connect(addButton(QStringLiteral("selectAllCharacters"), QStringLiteral("全选"), {20, 182, 64, 24}),
            &QPushButton::clicked, this,
            [this] { boxes_.setTicked(kFirstCharacterSlot, kLastCharacterSlot, true); });
    connect(addButton(QStringLiteral("cancelCharacters"), QStringLiteral("取消"), {92, 182, 64, 24}),
            &QPushButton::clicked, this,
            [this] { boxes_.setTicked(kFirstCharacterSlot, kLastCharacterSlot, false); });
    connect(addButton(QStringLiteral("generate"), QStringLiteral("生成域名"), {20, 216, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::generateNames);
    connect(addButton(QStringLiteral("clearList"), QStringLiteral("清空列表"), {92, 216, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::clearList);

    nameList_ = new NameListEdit(this);
    nameList_->setObjectName(QStringLiteral("nameList"));
    nameList_->setGeometry(16, 248, 96, 128);

    singleName_ = new QLineEdit(this);
    singleName_->setObjectName(QStringLiteral("singleName"));
    singleName_->setGeometry(16, 384, 72, 20);
    connect(addButton(QStringLiteral("add"), QStringLiteral("加入"), {96, 382, 56, 24}),
            &QPushButton::clicked, this, &ScannerWindow::addName);
    connect(addButton(QStringLiteral("import"), QStringLiteral("导入域名"), {20, 414, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::importNames);
    connect(addButton(QStringLiteral("export"), QStringLiteral("导出域名"), {92, 414, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::exportNames);

    connect(addButton(QStringLiteral("selectAllTlds"), QStringLiteral("全选"), {266, 182, 80, 24}),
            &QPushButton::clicked, this, [this] { boxes_.setTicked(kFirstTldSlot, kLastTldSlot, true); });
    connect(addButton(QStringLiteral("cancelTlds"), QStringLiteral("取消"), {370, 182, 80, 24}),
            &QPushButton::clicked, this, [this] { boxes_.setTicked(kFirstTldSlot, kLastTldSlot, false); });

    results_ = new ResultListModel(this);
    // A report-style list: a table without grid or row numbers. (A tree view lays out all its rows again
    // after every insertion, which makes a long scan slower and slower.)
    resultView_ = new QTableView(this);
    resultView_->setObjectName(QStringLiteral("resultList"));
    resultView_->setGeometry(200, 224, 360, 184);
    resultView_->setModel(results_);
    resultView_->setShowGrid(false);
    resultView_->setWordWrap(false);
    resultView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultView_->verticalHeader()->hide();
    resultView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    resultView_->verticalHeader()->setDefaultSectionSize(resultView_->fontMetrics().height() + 4);
    resultView_->horizontalHeader()->setStretchLastSection(false);
    resultView_->horizontalHeader()->setHighlightSections(false);
    resultView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    resultView_->setColumnWidth(0, 50);
    resultView_->setColumnWidth(1, 130);
    resultView_->setColumnWidth(2, 170);

    connect(addButton(QStringLiteral("start"), QStringLiteral("开始"), {224, 416, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::startScan);
    connect(addButton(QStringLiteral("pause"), QStringLiteral("暂停"), {304, 416, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::pauseScan);
    connect(addButton(QStringLiteral("stop"), QStringLiteral("停止"), {384, 416, 64, 24}),
            &QPushButton::clicked, this, &ScannerWindow::stopScan);
    connect(addButton(QStringLiteral("clearResults"), QStringLiteral("清空结果"), {464, 416, 80, 24}),
            &QPushButton::clicked, this, &ScannerWindow::clearResults);
}

ScannerWindow::~ScannerWindow() = default;

QPushButton* ScannerWindow::addButton(const QString& objectName, const QString& caption,
                                      const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

void ScannerWindow::createBoxes() {
    // Created in slot order; every box starts unticked.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotBox& place = slotBox(slot);
        auto* box = new QCheckBox(place.caption, this);
        box->setObjectName(QStringLiteral("slot%1").arg(slot));
        box->setGeometry(place.geometry);
        boxes_.setBox(slot, box);
    }
}

void ScannerWindow::generateNames() {
    const QString characters = characterSet(boxes_.tickedCaptions(kFirstCharacterSlot, kLastCharacterSlot));
    const QList<int> lengths = boxes_.tickedLengths();
    const qint64 count = countNames(characters.size(), lengths);
    if (count == 0) {
        return;
    }
    if (count > kNameGenerationCap) {
        platform::showMessage(dialogs_, this,
                              QStringLiteral("所选字符和位数将生成 %1 个域名，超过一次最多生成的 %2 个。\n"
                                             "请少选一些字符或位数，分几次生成。")
                                  .arg(count)
                                  .arg(kNameGenerationCap),
                              QStringLiteral("域名太多"), platform::MessageButtons::Ok,
                              platform::MessageIcon::Warning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    nameList_->appendText(scanner::generateNames(characters, lengths));
    QApplication::restoreOverrideCursor();
}

void ScannerWindow::addName() {
    nameList_->appendText(singleName_->text() + QLatin1String("\r\n"));
}

void ScannerWindow::clearList() {
    nameList_->setText({});
}

void ScannerWindow::clearResults() {
    pendingRows_.clear();
    results_->clear();
}

void ScannerWindow::showPendingRows() {
    rowBatch_.stop();
    results_->addRows(pendingRows_);
    pendingRows_.clear();
}

void ScannerWindow::startScan() {
    const int startIndex = control_.start();
    if (startIndex == 0) {
        return;  // a scan is already running: a second start is ignored
    }
    const ScanInput input{platform::ScannerSettings::load().registrarHost,
                          boxes_.tickedCaptions(kFirstTldSlot, kLastTldSlot), nameList_->content()};
    RunScan(
        startIndex, input, control_,
        [this](const QString& url) -> std::optional<QByteArray> {
            QByteArray body = fetcher_->HttpFetch(url);
            if (fetcher_->lastWasInterrupted()) {
                return std::nullopt;
            }
            return body;
        },
        [this](const ScanRow& row) {
            pendingRows_.append(row);
            if (!rowBatch_.isActive()) {
                rowBatch_.start();
            }
        });
    showPendingRows();
    control_.finish();
}

void ScannerWindow::pauseScan() {
    control_.pause();
}

void ScannerWindow::stopScan() {
    control_.stop();
}

void ScannerWindow::importNames() {
    const QString path = dialogs_.chooseOpenFile(this, nameListFileRequest(lastFolder_));
    if (path.isEmpty()) {
        return;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    // A file that cannot be read leaves the list as it was.
    if (const std::optional<QString> text = readNameListFile(path)) {
        nameList_->setText(*text);
    }
}

void ScannerWindow::exportNames() {
    const QString path = dialogs_.chooseSaveFile(this, nameListFileRequest(lastFolder_));
    if (path.isEmpty()) {
        return;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    const bool written = writeNameListFile(path, nameList_->text());
    platform::showMessage(dialogs_, this, written ? QStringLiteral("导出成功") : QStringLiteral("导出失败"),
                          {}, platform::MessageButtons::Ok,
                          written ? platform::MessageIcon::Information : platform::MessageIcon::Warning);
}

void ScannerWindow::closeEvent(QCloseEvent* event) {
    // A scan waiting for the registrar ends at once, so that the program can end.
    if (control_.isRunning()) {
        control_.stop();
        fetcher_->abort();
    }
    QWidget::closeEvent(event);
}

}  // namespace qg::scanner
