/*
 * Builds the scanner window and ties its controls to a ScanLoop, a ScanJournal and the saved query
 * settings. Found rows are gathered and shown in batches, also go to the journal at once, and the
 * status line is redrawn at most every 250 ms. startScan copies the list, boxes and controls into
 * a ScanInput, begins or follows the journal and hands the input to the loop. onScanEnded shows
 * the last rows and keeps the journal only for a pause. offerToResume puts a saved scan back into
 * the controls and restarts it at its first unanswered line.
 */
#include "scanner/scanner_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <algorithm>

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "scanner/http_fetch.h"
#include "scanner/name_generator.h"
#include "scanner/name_list_edit.h"
#include "scanner/name_list_file.h"
#include "scanner/result_export.h"
#include "scanner/result_list_model.h"
#include "scanner/scan_jobs.h"
#include "scanner/scan_journal.h"
#include "scanner/scan_settings.h"
#include "scanner/scanner_layout.h"
#include "scanner/slot_table.h"

namespace qg::scanner {

namespace {

// Import and export of the name list share one dialog setup: text files only, starting in the last
// folder used, with txt as the default extension.
platform::FileDialogRequest nameListFileRequest(const QString& folder) {
    platform::FileDialogRequest request;
    request.folder = folder;
    request.filter = QStringLiteral("*.txt");
    request.defaultExtension = QStringLiteral("txt");
    return request;
}

}  // namespace

// The folder of the scan record: the constructor's journal writes there and offerToResume reads
// from there, so a record left by one run is found by the next.
QString ScannerWindow::journalFolder() {
    return platform::programPath(QStringLiteral("scanner"));
}

ScannerWindow::ScannerWindow(platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      fetcher_(new HttpFetcher(this)),
      journal_(std::make_unique<ScanJournal>(journalFolder())) {
    setWindowTitle(QStringLiteral("域名批量扫描-Quillgate"));
    // The captions were laid out for a 12-pixel font; a larger one would not fit the small boxes.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    // Boxes as narrow as 26 pixels, and "mobi" in 45: a small tick close to its caption, so that every
    // caption fits its box.
    setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 1px; } QCheckBox::indicator { width: 11px; height: 11px; }"));
    move(50, 50);
    // The window cannot be made smaller than the size the layout was designed for; scannerLayout
    // would treat a smaller one as that size anyway.
    setMinimumSize(kDefaultClientSize);
    resize(kDefaultClientSize);

    createBoxes();
    // Rows from many names are gathered in pendingRows_ and added to the model at most every 100
    // ms, not once per answer.
    rowBatch_.setSingleShot(true);
    rowBatch_.setInterval(100);
    connect(&rowBatch_, &QTimer::timeout, this, &ScannerWindow::showPendingRows);

    // Buttons given a rectangle here keep it; the ones given an empty rectangle further down are
    // placed by placeControls, which finds them by object name, so renaming one leaves it with an
    // empty rectangle.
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

    singleName_ = new QLineEdit(this);
    singleName_->setObjectName(QStringLiteral("singleName"));
    connect(addButton(QStringLiteral("add"), QStringLiteral("加入"), {}), &QPushButton::clicked, this,
            &ScannerWindow::addName);
    connect(addButton(QStringLiteral("import"), QStringLiteral("导入域名"), {}), &QPushButton::clicked, this,
            &ScannerWindow::importNames);
    connect(addButton(QStringLiteral("export"), QStringLiteral("导出域名"), {}), &QPushButton::clicked, this,
            &ScannerWindow::exportNames);

    connect(addButton(QStringLiteral("selectAllTlds"), QStringLiteral("全选"), {266, 182, 80, 24}),
            &QPushButton::clicked, this, [this] { boxes_.setTicked(kFirstTldSlot, kLastTldSlot, true); });
    connect(addButton(QStringLiteral("cancelTlds"), QStringLiteral("取消"), {370, 182, 80, 24}),
            &QPushButton::clicked, this, [this] { boxes_.setTicked(kFirstTldSlot, kLastTldSlot, false); });

    // createQueryControls sets its widgets' values before connecting their signals, so no save
    // runs here, before status_ exists.
    createQueryControls();
    createResultList();

    connect(addButton(QStringLiteral("start"), QStringLiteral("开始"), {}), &QPushButton::clicked, this,
            &ScannerWindow::startScan);
    connect(addButton(QStringLiteral("pause"), QStringLiteral("暂停"), {}), &QPushButton::clicked, this,
            &ScannerWindow::pauseScan);
    connect(addButton(QStringLiteral("stop"), QStringLiteral("停止"), {}), &QPushButton::clicked, this,
            &ScannerWindow::stopScan);
    connect(addButton(QStringLiteral("clearResults"), QStringLiteral("清空结果"), {}), &QPushButton::clicked,
            this, &ScannerWindow::clearResults);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);

    // The loop shares control_ with the window's start, pause and stop handlers and uses the
    // window's fetcher for its first request slot.
    scan_ = new ScanLoop(control_, *fetcher_, this);
    // Only an asking signal that finds the timer idle redraws the line and starts it; later ones
    // only update progress_ until the timer fires.
    connect(scan_, &ScanLoop::asking, this, [this](int line, int) {
        progress_.asking(line, clock_.elapsed());
        if (!statusUpdate_.isActive()) {
            status_->setText(progress_.text(clock_.elapsed()));
            statusUpdate_.start(250);
        }
    });
    // Qt calls the two handlers of rowsFound in the order they were connected: this one queues the
    // rows for the table, the next writes them to the journal at once.
    connect(scan_, &ScanLoop::rowsFound, this, [this](const QList<ScanRow>& rows) {
        pendingRows_.append(rows);
        if (!rowBatch_.isActive()) {
            rowBatch_.start();
        }
    });
    connect(scan_, &ScanLoop::rowsFound, this,
            [this](const QList<ScanRow>& rows) { journal_->addRows(rows); });
    // The journal learns which lines are complete; offerToResume restarts a saved scan on the line
    // after this one.
    connect(scan_, &ScanLoop::answeredUpTo, this, [this](int line) {
        progress_.answeredUpTo(line);
        journal_->answeredUpTo(line);
    });
    // The wait is shown at once rather than at the next tick of the status timer.
    connect(scan_, &ScanLoop::backingOff, this, [this](const QString&, qint64 waitMs) {
        progress_.backingOff(waitMs, clock_.elapsed());
        status_->setText(progress_.text(clock_.elapsed()));
    });
    connect(scan_, &ScanLoop::ended, this, &ScannerWindow::onScanEnded);
    // The record that survives a crash is written at most once a second: a scan asks hundreds of names
    // in that time.
    journalCommit_.setInterval(1000);
    connect(&journalCommit_, &QTimer::timeout, this, [this] { journal_->commit(); });
    // One clock for the window's whole life: progress_ is always given milliseconds from it.
    clock_.start();
    // The status line follows the scan at most a few times a second: once per name would cost the scan its
    // speed.
    statusUpdate_.setSingleShot(true);
    statusUpdate_.setInterval(250);
    // While a reply is awaited the line goes on counting the wait.
    connect(&statusUpdate_, &QTimer::timeout, this, [this] {
        status_->setText(progress_.text(clock_.elapsed()));
        // Once the scan has ended the timer is not started again, so the line keeps the end text
        // onScanEnded wrote.
        if (control_.isRunning()) {
            statusUpdate_.start(250);
        }
    });

    // Places the lists, the status line and the buttons given an empty rectangle above, for the
    // starting size.
    placeControls();
}

ScannerWindow::~ScannerWindow() = default;

void ScannerWindow::createQueryControls() {
    const ScanSettings settings = ScanSettings::load();
    // True only when the file held a count; while it is false the count follows the method.
    parallelSet_ = settings.parallel > 0;
    auto* methodLabel = new QLabel(QStringLiteral("查询方式"), this);
    methodLabel->setGeometry(201, 156, 50, 22);
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("queryMethod"));
    method_->addItem(QStringLiteral("注册商网页"));
    method_->addItem(QStringLiteral("RDAP"));
    // Index 1 is RDAP and 0 the registrar page; saveQuerySettings, startScan and offerToResume use
    // the same mapping.
    method_->setCurrentIndex(settings.method == QueryMethod::Rdap ? 1 : 0);
    method_->setGeometry(251, 156, 92, 22);
    auto* parallelLabel = new QLabel(QStringLiteral("同时"), this);
    parallelLabel->setGeometry(349, 156, 26, 22);
    parallel_ = new QSpinBox(this);
    parallel_->setObjectName(QStringLiteral("parallel"));
    parallel_->setRange(1, 16);
    // An unset count shows the method's own number: 4 for RDAP, 1 for the page.
    parallel_->setValue(settings.effectiveParallel());
    parallel_->setToolTip(QStringLiteral("同时发出的请求数"));
    parallel_->setGeometry(375, 156, 44, 22);
    auto* perSecondLabel = new QLabel(QStringLiteral("每秒"), this);
    perSecondLabel->setGeometry(425, 156, 26, 22);
    perSecond_ = new QSpinBox(this);
    perSecond_->setObjectName(QStringLiteral("perSecond"));
    perSecond_->setRange(0, 1000);
    // The special text is shown at the minimum, 0, which means no limit.
    perSecond_->setSpecialValueText(QStringLiteral("不限"));
    perSecond_->setValue(settings.perSecond);
    perSecond_->setToolTip(QStringLiteral("每个服务器每秒最多的请求数（0 为不限）"));
    perSecond_->setGeometry(451, 156, 56, 22);

    // Connected only after the values above are set, so loading them neither saves the file nor
    // counts as the user's choice.
    connect(method_, &QComboBox::currentIndexChanged, this, [this] {
        if (!parallelSet_) {
            // Each way has its own number until the user picks one.
            ScanSettings defaults;
            defaults.method = method_->currentIndex() == 1 ? QueryMethod::Rdap : QueryMethod::Page;
            // Blocked so this change does not reach the valueChanged handler below, which would
            // mark the count as set by the user.
            const QSignalBlocker quiet(parallel_);
            parallel_->setValue(defaults.effectiveParallel());
        }
        saveQuerySettings();
    });
    connect(parallel_, &QSpinBox::valueChanged, this, [this] {
        // Any change the user makes fixes the count: from then on switching the method leaves it
        // alone, and it is saved as set.
        parallelSet_ = true;
        saveQuerySettings();
    });
    connect(perSecond_, &QSpinBox::valueChanged, this, &ScannerWindow::saveQuerySettings);
}

void ScannerWindow::saveQuerySettings() {
    // The paths are the file's own: only what the window shows is changed.
    ScanSettings settings = ScanSettings::load();
    settings.method = method_->currentIndex() == 1 ? QueryMethod::Rdap : QueryMethod::Page;
    // An unset count is passed as 0, which save removes from the file.
    settings.parallel = parallelSet_ ? parallel_->value() : 0;
    settings.perSecond = perSecond_->value();
    if (const platform::FileWriteResult saved = settings.save(); !saved) {
        // A failed save is only reported on the status line; the controls keep the values shown.
        status_->setText(QStringLiteral("无法保存设置：%1").arg(saved.reason));
    }
}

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
        // A caption still wider than its box (a font with wide letters) is set a little tighter rather
        // than clipped.
        for (qreal tighter = -0.25; box->sizeHint().width() > place.geometry.width() && tighter >= -1.0;
             tighter -= 0.25) {
            QFont font = box->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, tighter);
            box->setFont(font);
        }
        // boxes_ keeps each box under its slot number, for ticking ranges of slots and reading
        // their captions.
        boxes_.setBox(slot, box);
    }
}

void ScannerWindow::createResultList() {
    results_ = new ResultListModel(this);
    // A report-style list: a table without grid or row numbers. (A tree view lays out all its rows again
    // after every insertion, which makes a long scan slower and slower.)
    resultView_ = new QTableView(this);
    resultView_->setObjectName(QStringLiteral("resultList"));
    resultView_->setModel(results_);
    resultView_->setShowGrid(false);
    resultView_->setWordWrap(false);
    resultView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultView_->verticalHeader()->hide();
    resultView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same height, the font's line height plus 4 pixels, so rows need not be
    // measured one by one.
    resultView_->verticalHeader()->setDefaultSectionSize(resultView_->fontMetrics().height() + 4);
    // The last column takes what is left, so that the columns never need a horizontal scroll bar.
    resultView_->horizontalHeader()->setStretchLastSection(true);
    resultView_->horizontalHeader()->setHighlightSections(false);
    resultView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    resultView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Widths of the first three columns; the last one stretches over the rest.
    resultView_->setColumnWidth(0, 50);
    resultView_->setColumnWidth(1, 130);
    resultView_->setColumnWidth(2, 170);

    copyRows_ = new QAction(QStringLiteral("复制"), resultView_);
    copyRows_->setObjectName(QStringLiteral("copyRows"));
    copyRows_->setShortcut(QKeySequence::Copy);
    // The shortcut acts only while the focus is inside the result view, so Ctrl+C elsewhere, in
    // the name list for one, keeps its usual meaning.
    copyRows_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copyRows_, &QAction::triggered, this, &ScannerWindow::copyRows);
    copyDomains_ = new QAction(QStringLiteral("复制域名"), resultView_);
    copyDomains_->setObjectName(QStringLiteral("copyDomains"));
    connect(copyDomains_, &QAction::triggered, this, &ScannerWindow::copyDomains);
    exportResults_ = new QAction(QStringLiteral("导出结果..."), resultView_);
    exportResults_->setObjectName(QStringLiteral("exportResults"));
    connect(exportResults_, &QAction::triggered, this, &ScannerWindow::exportResults);
    resultView_->addActions({copyRows_, copyDomains_, exportResults_});
    // The view would copy one cell on Ctrl+C when the shortcut does not reach the action first.
    resultView_->installEventFilter(this);
    // A right click shows the three actions added above as the menu.
    resultView_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ScannerWindow::placeControls() {
    const ScannerLayout layout = scannerLayout(size());
    nameList_->setGeometry(layout.nameList);
    singleName_->setGeometry(layout.singleName);
    resultView_->setGeometry(layout.resultList);
    status_->setGeometry(layout.status);
    const std::pair<const char*, QRect> buttons[] = {
        {"add", layout.add},
        {"import", layout.importButton},
        {"export", layout.exportButton},
        {"start", layout.start},
        {"pause", layout.pause},
        {"stop", layout.stop},
        {"clearResults", layout.clearResults},
    };
    for (const auto& [name, geometry] : buttons) {
        // Only the window's own direct children are matched; a name with no button is skipped.
        if (auto* button = findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
            button->setGeometry(geometry);
        }
    }
}

bool ScannerWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+C on the result view is taken here and returns true, so the view never copies its
    // current cell; every other event goes on to the base class.
    if (watched == resultView_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copyRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScannerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void ScannerWindow::generateNames() {
    const QString characters = characterSet(boxes_.tickedCaptions(kFirstCharacterSlot, kLastCharacterSlot));
    const QList<int> lengths = boxes_.tickedLengths();
    // The count is worked out before any name is built, so a request over the cap is refused
    // without building the list.
    const qint64 count = countNames(characters.size(), lengths);
    if (count == 0) {
        // Nothing to generate: the list is left as it was, with no message.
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
    // The names are built in the window's own thread, so the wait cursor shows that the window is
    // busy until the text is appended.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    nameList_->appendText(scanner::generateNames(characters, lengths));
    QApplication::restoreOverrideCursor();
}

void ScannerWindow::addName() {
    // Each added name ends with a CRLF line break, so the next one added starts on a line of its
    // own.
    nameList_->appendText(singleName_->text() + QLatin1String("\r\n"));
}

void ScannerWindow::clearList() {
    nameList_->setText({});
}

void ScannerWindow::clearResults() {
    // Queued rows are dropped too, so a batch still waiting for its timer does not bring cleared
    // rows back.
    pendingRows_.clear();
    results_->clear();
}

void ScannerWindow::showPendingRows() {
    // Also called directly by exportResults and onScanEnded; stopping the timer drops a timeout
    // that is no longer needed.
    rowBatch_.stop();
    if (pendingRows_.isEmpty()) {
        return;
    }
    // The list follows new rows unless the user has scrolled away from its end.
    const QScrollBar* bar = resultView_->verticalScrollBar();
    // Read before the rows are added: adding them raises the maximum, and the check made
    // afterwards would always fail.
    const bool following = bar->value() >= bar->maximum();
    results_->addRows(pendingRows_);
    pendingRows_.clear();
    if (following) {
        resultView_->scrollToBottom();
    }
}

void ScannerWindow::startScan() {
    if (control_.isRunning()) {
        scan_->start({});  // sets the state: a pause or stop not yet taken effect is taken back
        scan_->stateChanged();
        return;
    }
    // The file is read for the RDAP server list path and the certificate file, which the window
    // does not show; method, count and rate come from the controls.
    const ScanSettings settings = ScanSettings::load();
    ScanInput input{platform::ScannerSettings::load().registrarHost,
                    boxes_.tickedCaptions(kFirstTldSlot, kLastTldSlot), nameList_->content()};
    input.method = method_->currentIndex() == 1 ? QueryMethod::Rdap : QueryMethod::Page;
    input.parallel = parallel_->value();
    input.perSecond = perSecond_->value();
    QString note;
    if (input.method == QueryMethod::Rdap) {
        QString error;
        std::optional<RdapBootstrap> bootstrap = RdapBootstrap::load(settings.rdapBootstrap, &error);
        if (!bootstrap) {
            platform::showMessage(dialogs_, this, QStringLiteral("RDAP 服务器列表无法使用：%1").arg(error),
                                  QStringLiteral("RDAP"), platform::MessageButtons::Ok,
                                  platform::MessageIcon::Warning);
            return;
        }
        input.rdap = std::move(*bootstrap);
        const QStringList missing = tldsWithoutRdapServer(input.tickedTlds, input.rdap);
        // The scan is refused only when every ticked domain lacks a server; if some lack one they
        // are skipped with a note, and with nothing ticked this check never refuses.
        if (!input.tickedTlds.isEmpty() && missing.size() == input.tickedTlds.size()) {
            platform::showMessage(
                dialogs_, this, QStringLiteral("所选的后缀都没有 RDAP 服务器：%1").arg(missing.join(u' ')),
                QStringLiteral("RDAP"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
            return;
        }
        if (!missing.isEmpty()) {
            note = QStringLiteral("没有 RDAP 服务器，跳过：%1").arg(missing.join(u' '));
        }
    }
    // Set on every start, so a certificate file changed in the settings file takes effect on the
    // next scan.
    fetcher_->setExtraCaFile(settings.rdapCaFile);
    // A list that ends with a line break has no name after it: that empty last line is not counted.
    qsizetype lines = input.names.lineCount();
    if (lines > 0 && input.names.line(lines - 1).isEmpty()) {
        --lines;
    }
    // A scan that goes on where it paused (or where a crash cut it off) keeps its record; any other
    // begins a new one.
    // A scan that goes on follows the list as it is now: the user may have edited it while paused.
    const bool goesOn = journal_->isActive() && control_.resumeIndex() > 1;
    const platform::FileWriteResult recorded =
        goesOn ? journal_->follow(input.names.text(), input.tickedTlds, input.method, static_cast<int>(lines))
               : journal_->begin(input.names.text(), input.tickedTlds, input.method, static_cast<int>(lines));
    if (!recorded) {
        // A record that cannot be written does not stop the scan; the user is only told that it
        // cannot be resumed after a crash.
        note = QStringLiteral("扫描记录无法写入（%1），崩溃后不能继续").arg(recorded.reason);
    }
    progress_.begin(control_.resumeIndex(), static_cast<int>(lines), clock_.elapsed());
    status_->setText(note.isEmpty() ? progress_.text(clock_.elapsed()) : note);
    if (!note.isEmpty()) {
        // The note stays a few seconds before the progress takes the line over.
        statusUpdate_.start(3000);
    }
    // Record commits run only while a scan runs; onScanEnded stops them.
    journalCommit_.start();
    scan_->start(input);
}

void ScannerWindow::onScanEnded(ScanEnd how) {
    statusUpdate_.stop();
    // start(3000) in startScan may have left the interval at 3000; it is set back to 250.
    statusUpdate_.setInterval(250);
    // Rows still waiting for the batch timer go into the table before the end text is written.
    showPendingRows();
    journalCommit_.stop();
    if (how == ScanEnd::Paused) {
        journal_->commit();  // a crash while paused goes on from the pause
    } else {
        // Any end but a pause leaves nothing to resume, so the record is dropped.
        journal_->discard();
    }
    progress_.end(how, control_.resumeIndex(), clock_.elapsed());
    QString text = progress_.endText(how, control_.resumeIndex(), clock_.elapsed());
    // The hint is added only when a completed scan left rows in the table.
    if (how == ScanEnd::Completed && results_->rowCount() > 0) {
        text += QStringLiteral("（在结果上按右键可复制或导出）");
    }
    status_->setText(text);
}

void ScannerWindow::pauseScan() {
    // control_ takes the request first; stateChanged then lets the loop end at once when no
    // request is under way, or when the ones under way finish.
    control_.pause();
    scan_->stateChanged();
}

void ScannerWindow::stopScan() {
    // The same order as for a pause: the control's state first, then the loop told about it.
    control_.stop();
    scan_->stateChanged();
}

void ScannerWindow::offerToResume() {
    std::optional<SavedScan> saved = ScanJournal::read(journalFolder());
    // Nothing is offered with no saved record, or while a scan runs.
    if (!saved || control_.isRunning()) {
        return;
    }
    // The first unanswered line, kept within 1..lineCount: 40 of 100 lines answered gives 41, and
    // a record of 0 lines still gives 1.
    const int line = std::clamp(saved->answeredUpTo + 1, 1, std::max(saved->lineCount, 1));
    // A record with every line answered is dropped without asking, just like one the user
    // declines.
    if (saved->answeredUpTo >= saved->lineCount ||
        platform::showMessage(
            dialogs_, this,
            QStringLiteral("上次扫描在第 %1 / %2 行中断，是否继续？").arg(line).arg(saved->lineCount),
            QStringLiteral("继续扫描"), platform::MessageButtons::YesNo,
            platform::MessageIcon::Question) != platform::MessageAnswer::Yes) {
        journal_->discard();
        return;
    }
    nameList_->setText(saved->namesText);
    // Every box is cleared and then the saved captions are ticked again, so the scan asks the same
    // domains; a saved caption with no box is skipped.
    boxes_.setTicked(kFirstTldSlot, kLastTldSlot, false);
    for (int slot = kFirstTldSlot; slot <= kLastTldSlot; ++slot) {
        if (saved->tlds.contains(boxes_.box(slot)->text())) {
            boxes_.box(slot)->setChecked(true);
        }
    }
    {
        // Blocking the signal keeps the method change from being saved or from changing the count.
        const QSignalBlocker quiet(method_);  // the scan's own way, not a new setting
        method_->setCurrentIndex(saved->method == QueryMethod::Rdap ? 1 : 0);
    }
    // The table is refilled with the record's rows before the scan adds rows from the resumed line
    // on.
    clearResults();
    results_->addRows(saved->rows);
    if (!journal_->resume(*saved)) {
        status_->setText(QStringLiteral("扫描记录无法写入，崩溃后不能继续"));
    }
    // The control is set to go on at that line before startScan, which reads
    // control_.resumeIndex() to choose between following the record and beginning a new one.
    control_.interruptAt(line);
    startScan();
}

QList<ScanRow> ScannerWindow::selectedRows() const {
    QList<int> indexes;
    for (const QModelIndex& index : resultView_->selectionModel()->selectedRows()) {
        indexes.append(index.row());
    }
    // The selection model gives rows in the order they were picked; sorting puts them back in
    // table order.
    std::sort(indexes.begin(), indexes.end());
    QList<ScanRow> rows;
    rows.reserve(indexes.size());
    for (const int index : indexes) {
        rows.append(results_->row(index));
    }
    return rows;
}

void ScannerWindow::copyRows() {
    if (const QList<ScanRow> rows = selectedRows(); !rows.isEmpty()) {
        QApplication::clipboard()->setText(rowsAsTabText(rows));
    }
}

void ScannerWindow::copyDomains() {
    if (const QList<ScanRow> rows = selectedRows(); !rows.isEmpty()) {
        QApplication::clipboard()->setText(rowsAsDomains(rows));
    }
}

void ScannerWindow::exportResults() {
    // Queued rows are shown first, so the file holds every row found so far.
    showPendingRows();
    platform::FileDialogRequest request;
    request.title = QStringLiteral("导出结果");
    request.folder = lastFolder_;
    request.filter = QStringLiteral("CSV 文件 (*.csv)");
    request.defaultExtension = QStringLiteral("csv");
    const QString path = dialogs_.chooseSaveFile(this, request);
    if (path.isEmpty()) {
        return;
    }
    // The folder is shared by the export, import and name-list dialogs, so each starts where the
    // last one ended.
    lastFolder_ = QFileInfo(path).absolutePath();
    // The rows as they were when the file was chosen: a scan may add more while the dialog is open.
    const bool written = bool(platform::writeFileAtomically(path, rowsAsCsv(results_->rows())));
    platform::showMessage(dialogs_, this, written ? QStringLiteral("导出成功") : QStringLiteral("导出失败"),
                          {}, platform::MessageButtons::Ok,
                          written ? platform::MessageIcon::Information : platform::MessageIcon::Warning);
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
    // The result is shown as a message either way; a failed write leaves the list as it was.
    const bool written = writeNameListFile(path, nameList_->text());
    platform::showMessage(dialogs_, this, written ? QStringLiteral("导出成功") : QStringLiteral("导出失败"),
                          {}, platform::MessageButtons::Ok,
                          written ? platform::MessageIcon::Information : platform::MessageIcon::Warning);
}

void ScannerWindow::closeEvent(QCloseEvent* event) {
    // A scan waiting for the registrar ends at once, so that the program can end; closed on purpose, it
    // leaves no record to go on from (a paused one neither).
    scan_->interrupt();
    journal_->discard();
    QWidget::closeEvent(event);
}

}  // namespace qg::scanner
