/*
 * Builds the main window from fixed design rectangles and keeps them fitted to the window. The
 * constructor makes the tab area, toolbar, address row and status bar as children of one client
 * widget, then wires the tabs, menu and hot keys. A resize filter on the client and moveEvent both
 * call relayout, which picks the single or split layout by whether the splitter is shown. The tab
 * manager owns the tab browsers, and the right-hand browser serves posting mode. The destructor
 * removes every page before the profile.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <memory>

#include "shell/banner_box.h"
#include "shell/browser_tables.h"
#include "shell/browser_view.h"
#include "shell/document_hook.h"
#include "shell/drop_down_tool_button.h"
#include "shell/identity_profiles.h"
#include "shell/search_address.h"
#include "shell/splitter_bar.h"
#include "shell/tab_manager.h"
#include "shell/window_layout.h"

namespace qg::shell {

namespace {

// Maps each toolbar picture to a standard style icon. The return after the switch covers values
// outside the enum.
QStyle::StandardPixmap standardPixmap(ToolbarPicture picture) {
    switch (picture) {
        case ToolbarPicture::NewPage:
            return QStyle::SP_FileIcon;
        case ToolbarPicture::Back:
            return QStyle::SP_ArrowBack;
        case ToolbarPicture::Forward:
            return QStyle::SP_ArrowForward;
        case ToolbarPicture::Reload:
            return QStyle::SP_BrowserReload;
        case ToolbarPicture::Stop:
            return QStyle::SP_BrowserStop;
        case ToolbarPicture::Home:
            return QStyle::SP_DirHomeIcon;
        case ToolbarPicture::Folder:
            return QStyle::SP_DirOpenIcon;
        case ToolbarPicture::Undo:
            return QStyle::SP_DialogResetButton;
    }
    return QStyle::SP_FileIcon;
}

// Sets the object name and design rectangle in one call and hands the widget back, so it can be
// assigned where it is made.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const QRect& designRect) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(designRect);
    return widget;
}

}  // namespace

MainWindow::MainWindow(platform::Dialogs& dialogs, QWebEngineProfile* profile, ShellOptions options,
                       QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      options_(std::move(options)),
      settings_(platform::QuillgateSettings::load()),
      profile_(profile),
      identities_(new IdentityProfiles(profile, this)),
      network_(new QNetworkAccessManager(this)),
      documentHook_(new DocumentHook(this)),
      hotKeys_(new HotKeyDispatcher(dialogs, this, this)),
      hiddenPages_(std::make_unique<ProfileHiddenPages>(profile)) {
    setWindowTitle(QStringLiteral("- Quillgate"));
    move(0, 0);
    // The design's size, less where the screen is smaller (a scale factor of 2 halves it).
    QSize size(1024, 770);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // boundedTo shrinks each side on its own. For example, an available area of 1280x720 gives
        // 1024x720.
        size = size.boundedTo(screen->availableGeometry().size());
    }
    resize(size);

    // Built before any control, so connectMenu and the later wiring find every action already
    // made.
    menu_ = MainMenu::build(menuBar());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    // The pages are drawn by render-to-texture children. With one of them present before the window first
    // appears, its native window is made for them at once; otherwise it is re-created when the first page
    // shows, and whatever the desktop sent to the first one (a close request, say) is lost.
    auto* surfacePrimer = new QOpenGLWidget(client_);
    surfacePrimer->setObjectName(QStringLiteral("surfacePrimer"));
    // Zero-sized and hidden, it only brings the native surface into being and is never seen.
    surfacePrimer->setGeometry(0, 0, 0, 0);
    surfacePrimer->hide();

    // Creation order is stacking order: later controls lie over earlier ones where they meet.
    buildTabArea(client_);
    buildStandardToolbar(client_);
    buildTopBar(client_);
    buildStatusBar(client_);
    // Made after the other controls, so the list lies above them when it drops down.
    history_ = named(new QListWidget(client_), "历史网页", QRect(192, 16, 272, 232));
    history_->hide();
    connect(history_, &QListWidget::itemDoubleClicked, this, &MainWindow::onHistoryDoubleClick);

    bannerTimer_ = new QTimer(this);
    bannerTimer_->setObjectName(QStringLiteral("时钟1"));
    // Set up but not started here; onBannerTimer runs only once something starts the timer.
    bannerTimer_->setInterval(options_.bannerPeriodMs);
    connect(bannerTimer_, &QTimer::timeout, this, &MainWindow::onBannerTimer);

    // A link dragged out of a page opens beside it, in the same identity.
    connect(documentHook_, &DocumentHook::linkDragged, this, [this](const QString& url) {
        const BrowserView* source = tabs_->selectedBrowser();
        // With no tab selected, nullptr is passed as the profile.
        tabs_->openInNewTab(url, source != nullptr ? source->page()->profile() : nullptr);
    });
    connectMenu();
    installBrowserKeys();
    // Resizes of the client reach eventFilter, which calls relayout.
    client_->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Called first, before any page or control is deleted.
    onMainWindowDestroying();
    // A first browser that was never taken over is still held here, and it too must go before the
    // profile.
    firstBrowser_.reset();
    // Every page goes before the profile that holds their storage.
    delete client_;
    client_ = nullptr;
    delete counterPage_;
    counterPage_ = nullptr;
    // Pages of the window's other parts too (the page a left-behind download resumes in): the engine warns
    // and may crash when a profile goes before one of its pages.
    qDeleteAll(findChildren<QWebEnginePage*>());
    // The window deletes the profile it was given, so it owns it from construction on.
    delete profile_;
}

void MainWindow::buildTabArea(QWidget* client) {
    // The tab manager makes the tab strip inside the client. The panes below are children of that
    // strip, so they move with it.
    tabs_ = new TabManager(profile_, dialogs_, client, this);
    tabs_->setIdentities(identities_);
    QWidget* strip = tabs_->tabStrip();
    connect(tabs_, &TabManager::browserCreated, this, &MainWindow::watchTabBrowser);
    connect(tabs_, &TabManager::browserReplaced, this, [this](BrowserView* old, BrowserView* replacement) {
        // Keeps the controlled side on the live browser when the tab manager swaps one browser for
        // another.
        if (targetBrowser_ == old) {
            targetBrowser_ = replacement;
        }
    });
    connect(tabs_, &TabManager::currentTabChanged, this, &MainWindow::onTabChanged);
    // history_ is made later in the constructor. The lambda reads it only when a tab closes, so
    // each closed address lands in the list the undo arrow drops down.
    connect(tabs_, &TabManager::tabClosed, this, [this](const QString& url) { history_->addItem(url); });
    connect(tabs_, &TabManager::relayoutRequested, this, &MainWindow::relayout);
    connect(tabs_, &TabManager::refusedWhileTold, this, [this](int count) {
        showStatusText(QStringLiteral("程序限制最多打开15个窗口：另有 %1 个网页没有打开").arg(count));
    });

    // A child of the tab strip, so it lies over the strip's page area. pageRect then moves the
    // pages out from under it.
    favoritesFrame_ = named(new QFrame(strip), "外形框1", QRect(0, 24, 256, 650));
    favoritesFrame_->setFrameShape(QFrame::StyledPanel);
    favoritesFrame_->setAutoFillBackground(true);
    auto* close = named(new QToolButton(favoritesFrame_), "关闭按钮", QRect(233, 7, 16, 16));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &MainWindow::closeFavoritesPane);
    favoritesFrame_->hide();

    // Also a child of the strip. Its x is what computeSplitLayout uses as the dividing line.
    splitter_ = named(new SplitterBar(strip), "浏览器分隔条",
                      QRect(kDesignSplitterLeft, kSplitterTop, kSplitterWidth, 668));
    splitter_->hide();
    connect(splitter_, &SplitterBar::moved, this, &MainWindow::onSplitterMoved);

    // The right browser belongs to the client, not the strip, and stays hidden until posting mode.
    rightBrowser_ = named(new BrowserView(profile_, client), "右浏览框", QRect(520, 64, 384, 424));
    rightBrowser_->hide();
    connect(rightBrowser_, &BrowserView::newWindowRequested, this, &MainWindow::onNewWindowRight);
    connect(rightBrowser_, &BrowserView::downloadBegin, this, &MainWindow::onDownloadBeginRight);
    // A second slot on the same signal tells the pop-up tally that a new load has started in the
    // right pane.
    connect(rightBrowser_, &BrowserView::downloadBegin, this,
            [this] { popups_.pageLoadStarted(rightBrowser_); });
    // Each blocked pop-up updates the tally and shows its count on the status line.
    connect(rightBrowser_, &BrowserView::popUpBlocked, this,
            [this] { showStatusText(PopupTally::statusText(popups_.block(rightBrowser_))); });
    // A press inside the right page makes it the target of later commands.
    connect(rightBrowser_, &BrowserView::pagePressed, this,
            [this] { setTarget(Side::Right, rightBrowser_); });
}

void MainWindow::buildStandardToolbar(QWidget* client) {
    // A row of flat tool buttons in exactly the design's rectangle (a QToolBar would move the last button
    // into an overflow menu when the row is tight).
    standardToolbar_ = named(new QFrame(client), "标准按钮工具条", QRect(0, -2, 268, 35));
    auto* row = new QHBoxLayout(standardToolbar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The pictures come later (showToolbarPicturesSoon).
    for (const ToolbarButtonRow& entry : toolbarTable()) {
        auto* action = new QAction(QString::fromUtf8(entry.caption), standardToolbar_);
        action->setObjectName(QString::fromUtf8(entry.caption));
        toolbar_.*entry.slot = action;
        // Only the undo entry gets a drop-down button, whose arrow opens the history list.
        const bool isUndo = entry.slot == &ToolbarActions::undo;
        QToolButton* button = nullptr;
        if (isUndo) {
            undoButton_ = new DropDownToolButton(standardToolbar_);
            connect(undoButton_, &DropDownToolButton::dropDownClicked, this, &MainWindow::onHistoryDropDown);
            button = undoButton_;
        } else {
            button = new QToolButton(standardToolbar_);
        }
        button->setDefaultAction(action);
        button->setObjectName(action->objectName());
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // The width comes from the table; the height fills the 35-pixel row.
        button->setFixedSize(entry.width, 35);
        row->addWidget(button);
    }
    // The tab commands belong to the shell; the page commands are a feature of their own.
    toolbar_.favorites->setCheckable(true);
    // The check mark shows whether the pane is open. closeFavoritesPane clears it, which comes
    // back here with false.
    connect(toolbar_.favorites, &QAction::toggled, this, &MainWindow::setFavoritesPaneVisible);
    connect(toolbar_.newBlankPage, &QAction::triggered, this, &MainWindow::openBlankTab);
    // Reopens only the last closed address, in a new tab; the closed tab itself is not restored.
    connect(toolbar_.undo, &QAction::triggered, this, [this] { openInNewTab(tabs_->lastClosedUrl()); });
    // The stretch keeps the buttons packed to the left of the frame.
    row->addStretch();
}

void MainWindow::showToolbarPicturesSoon() {
    // Looking the pictures up in the icon theme and decoding them takes this thread, which also runs the web
    // engine's side of loading the first page, for several milliseconds. They come with the first redraw
    // of the tab captions after the first page's title (see holdTitlePaint).
    if (BrowserView* first = tabs_->browserAt(0)) {
        // A single-shot connection, so only the first title of the first tab schedules the
        // pictures.
        connect(
            first, &BrowserView::titleChange, this,
            [this] { QTimer::singleShot(kTitlePaintDelayMs, this, &MainWindow::showToolbarPictures); },
            Qt::SingleShotConnection);
    }
    // A latest time in case no title arrives. showToolbarPictures runs once, whichever call comes
    // first, because of its flag.
    QTimer::singleShot(kToolbarPicturesLatestMs, this, &MainWindow::showToolbarPictures);
}

void MainWindow::showToolbarPictures() {
    if (toolbarPicturesShown_) {
        return;
    }
    toolbarPicturesShown_ = true;
    // The actions carry the icons, so each button showing that action picks its icon up.
    for (const ToolbarButtonRow& entry : toolbarTable()) {
        (toolbar_.*entry.slot)->setIcon(style()->standardIcon(standardPixmap(entry.picture)));
    }
}

void MainWindow::buildTopBar(QWidget* client) {
    auto* caption = named(new QLabel(QStringLiteral("地址："), client), "透明标签1", QRect(273, 10, 64, 16));
    // Clicks pass through the caption to whatever lies beneath it.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    address_ = named(new QComboBox(client), "地址", QRect(310, 6, 382, 20));
    address_->setEditable(true);
    // Enter is handled here: every text goes into the list, duplicates included.
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->setMaxVisibleItems(20);
    // Completion from the list may be offered, never put into the text: Enter opens what was typed.
    address_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    connect(address_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::onAddressEnter);

    searchEngine_ = named(new QComboBox(client), "搜索引擎", QRect(698, 6, 72, 20));
    for (const SearchEngineRow& row : searchEngineTable()) {
        searchEngine_->addItem(row.itemText);
    }
    // The first row of the engine table is the one chosen at start.
    searchEngine_->setCurrentIndex(0);

    rightPaneButton_ =
        named(new QPushButton(QStringLiteral("右窗口打开"), client), "按钮1", QRect(780, 5, 80, 24));
    // Shown only in posting mode; togglePostingView shows and hides it.
    rightPaneButton_->hide();
    connect(rightPaneButton_, &QPushButton::clicked, this, &MainWindow::openInRightPane);

    banner_ = named(new BannerBox(client), "图片框1", QRect(896, 0, 120, 40));
    connect(banner_, &BannerBox::clicked, this, &MainWindow::onBannerClick);
}

void MainWindow::buildStatusBar(QWidget* client) {
    statusFrame_ = named(new QFrame(client), "外形框2", QRect(-1, 695, 1024, 24));
    statusFrame_->setFrameShape(QFrame::StyledPanel);
    statusFrame_->setAutoFillBackground(true);
    statusLabel_ = named(new QLabel(QStringLiteral("完成"), statusFrame_), "状态标签1", QRect(6, 3, 520, 18));
    targetIndicator_ =
        named(new QLabel(QStringLiteral("控制左窗口"), statusFrame_), "透明标签3", QRect(784, 3, 100, 18));

    accountToolbar_ = named(new QToolBar(client), "工具条1", QRect(832, 682, 176, 20));
    accountToolbar_->setMovable(false);
    accountToolbar_->setFloatable(false);
    accountToolbar_->setIconSize(QSize(16, 16));
}

void MainWindow::connectMenu() {
    connect(menu_.newBlankPage, &QAction::triggered, this, &MainWindow::openBlankTab);
    connect(menu_.exit, &QAction::triggered, this, &QWidget::close);
    connect(menu_.postingMode, &QAction::triggered, this, &MainWindow::togglePostingView);
    // "禁止弹窗": the engine refuses what pages open of themselves, so that window.open gives them null; a
    // pop-up asked for by a click still opens.
    const auto applyPopUpBlocker = [this](bool block) {
        // Each profile carries its own settings, so the base profile and every open identity
        // profile are set. profileAdded covers identity profiles made later.
        profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, !block);
        for (QWebEngineProfile* identity : identities_->identityProfiles()) {
            identity->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, !block);
        }
    };
    applyPopUpBlocker(menu_.blockPopups->isChecked());
    connect(menu_.blockPopups, &QAction::toggled, this, applyPopUpBlocker);
    // A rename changes whose the selected page is, so its name is shown again.
    connect(identities_, &IdentityProfiles::identityChanged, this, [this] {
        if (const BrowserView* selected = tabs_->selectedBrowser()) {
            showSelectedPage(selected->locationName());
        }
    });
    connect(identities_, &IdentityProfiles::profileAdded, this, [this](QWebEngineProfile* identity) {
        identity->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows,
                                           !menu_.blockPopups->isChecked());
    });
    // placeFootBar runs again because showing or hiding the status frame changes the room below
    // the pages.
    connect(menu_.statusBar, &QAction::toggled, this, [this](bool visible) {
        statusFrame_->setVisible(visible);
        placeFootBar();
    });
}

QWidget* MainWindow::favoritesFrame() const {
    return favoritesFrame_;
}

QString MainWindow::lastClosedUrl() const {
    return tabs_->lastClosedUrl();
}

bool MainWindow::isSplitView() const {
    // Split view means the splitter is shown. togglePostingView shows and hides the splitter,
    // right browser and button together.
    return !splitter_->isHidden();
}

void MainWindow::openInNewTab(const QString& url) {
    tabs_->openInNewTab(url);
}

void MainWindow::openBlankTab() {
    // A null result means no tab was opened, and nothing more is done.
    BrowserView* blank = tabs_->openInNewTab(QStringLiteral("about:blank"));
    if (blank == nullptr) {
        return;
    }
    // The address box waits for an address, also once the blank page has loaded (a load takes the focus).
    focusAddressBox();
    // The guard covers a tab that closes before its load completes.
    QPointer<BrowserView> guard(blank);
    // The connection lives in a shared pointer so the lambda can disconnect itself after the first
    // completed load.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(blank, &BrowserView::downloadComplete, this, [this, guard, connection] {
        disconnect(*connection);
        // The focus moves back only while the tab is still selected and nothing has been typed
        // into the address box meanwhile.
        if (guard && guard == tabs_->selectedBrowser() && !address_->lineEdit()->isModified()) {
            focusAddressBox();
        }
    });
}

void MainWindow::closeCurrentTab() {
    tabs_->closeCurrentTab();
}

Page* MainWindow::targetPage() const {
    // The QPointer reads null once the target browser is deleted, so a closed target gives
    // nullptr.
    return targetBrowser_ ? &targetBrowser_->browserPage() : nullptr;
}

Page* MainWindow::selectedTabPage() const {
    BrowserView* selected = tabs_->selectedBrowser();
    return selected != nullptr ? &selected->browserPage() : nullptr;
}

Page* MainWindow::rightPage() const {
    // Returns the right browser's page whether the pane is shown or not.
    return &rightBrowser_->browserPage();
}

void MainWindow::showStatusText(const QString& text) {
    statusLabel_->setText(text);
}

ShellContext MainWindow::context() {
    // The status-bar place lies between the status label and the target indicator. The label ends
    // at 526, the place spans 530 to 770, and the indicator starts at 784.
    return ShellContext{*this,
                        dialogs_,
                        this,
                        menu_,
                        toolbar_,
                        accountToolbar_,
                        *this,
                        *hotKeys_,
                        settings_,
                        profile_,
                        StatusBarPlace{statusFrame_, QRect(530, 1, 240, 22)},
                        this,
                        hiddenPages_.get(),
                        identities_};
}

void MainWindow::addParticipant(ShellParticipant& participant) {
    // No duplicate check: adding a participant twice lists it twice, and removeAll drops every
    // copy.
    participants_.append(&participant);
}

void MainWindow::removeParticipant(ShellParticipant& participant) {
    participants_.removeAll(&participant);
}

void MainWindow::setFavoritesPaneVisible(bool visible) {
    favoritesFrame_->setVisible(visible);
    if (visible) {
        // Raised above the tab browsers, which share the strip as parent.
        favoritesFrame_->raise();
    }
    relayout();
}

void MainWindow::closeFavoritesPane() {
    favoritesFrame_->hide();
    // Clearing the check runs setFavoritesPaneVisible(false) through the toggled connection as
    // well.
    toolbar_.favorites->setChecked(false);
    relayout();
}

void MainWindow::onHistoryDropDown() {
    if (history_->isVisible()) {
        history_->hide();
        return;
    }
    // Just below the arrow's button, where the list drops down from.
    const QPoint below = undoButton_->mapTo(client_, QPoint(0, undoButton_->height()));
    history_->move(below.x(), below.y());
    history_->show();
    history_->raise();
}

void MainWindow::onHistoryDoubleClick() {
    if (QListWidgetItem* item = history_->currentItem()) {
        openInNewTab(item->text());
    }
    history_->hide();
}

void MainWindow::openInRightPane() {
    // The box's text is used as it stands, with no search conversion.
    rightBrowser_->navigate(address_->currentText());
}

void MainWindow::onAddressEnter() {
    const QString text = address_->currentText();
    // Added even when already listed, because the box's own insertion is off. setEditText keeps
    // the typed text shown after the list changes.
    address_->addItem(text);
    address_->setEditText(text);
    // Text that opensAsAddress accepts is opened as typed; any other text becomes a search on the
    // chosen engine.
    openTyped(opensAsAddress(text) ? text : searchAddressFor(text));
}

void MainWindow::searchWeb() {
    openTyped(searchAddressFor(address_->currentText()));
}

QString MainWindow::searchAddressFor(const QString& words) const {
    const SearchHosts hosts{settings_.baiduHost, settings_.googleHost, settings_.xunleiHost};
    const int engine = searchEngine_->currentIndex();
    // An index outside the table, such as -1 for an empty box, gives an empty address, which
    // openTyped ignores.
    if (engine < 0 || engine >= searchEngineTable().size()) {
        return {};
    }
    return searchAddress(engine, hosts, words);
}

void MainWindow::openTyped(const QString& address) {
    if (address.isEmpty()) {
        return;
    }
    // A blank tab that is looked at takes the address itself rather than being left behind.
    BrowserView* selected = tabs_->selectedBrowser();
    // Reusing a selected blank tab avoids leaving an empty tab behind. The focus goes to the page.
    if (selected != nullptr && selected->isBlank()) {
        selected->navigate(address);
        selected->setFocus();
        return;
    }
    openInNewTab(address);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the client count, and the event still goes on to the base class.
    if (watched == client_ && event->type() == QEvent::Resize) {
        relayout();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moving the window also runs relayout.
    relayout();
}

void MainWindow::relayout() {
    if (isSplitView()) {
        layoutSplit();
    } else {
        layoutSingle();
    }
    placeFootBar();
}

void MainWindow::layoutSingle() {
    // Every position comes from computeSingleLayout for the client's size. Whatever that layout
    // does not set keeps its design value, such as the banner's top and the status frame's left
    // and height.
    const SingleLayout layout = computeSingleLayout(client_->size());
    banner_->move(layout.bannerLeft, banner_->y());
    statusFrame_->setGeometry(statusFrame_->x(), layout.statusBarTop, layout.statusBarWidth,
                              statusFrame_->height());
    accountToolbar_->move(layout.accountToolbarPos);
    targetIndicator_->move(layout.targetIndicatorLeft, targetIndicator_->y());
    tabs_->tabStrip()->setGeometry(layout.tabStrip);
    // The tab bar fills the strip's top row at full width.
    tabs_->tabBar()->setGeometry(0, 0, layout.tabStrip.width(), kTabRowHeight);
    // The browsers get the template rectangle, and a page rectangle narrowed by the favorites pane
    // when it is open.
    tabs_->placeBrowsers(layout.templateBrowser, pageRect(layout.templateBrowser));
}

QRect MainWindow::pageRect(const QRect& templateRect) const {
    // The favorites pane stands beside the pages rather than over them.
    if (favoritesFrame_ == nullptr || favoritesFrame_->isHidden()) {
        return templateRect;
    }
    QRect page = templateRect;
    // With the pane at x 0 and 256 wide, its right() is 255, so a page whose right() is 1023
    // starts at 256. qMin keeps the left edge from passing the right one.
    page.setLeft(qMin(page.right(), favoritesFrame_->geometry().right() + 1));
    return page;
}

void MainWindow::layoutSplit() {
    // The splitter's current x decides where the two sides divide. Its height below is the strip's
    // height less kSplitterTop, clamped at zero for a short strip.
    const SplitLayout layout = computeSplitLayout(client_->size(), splitter_->x());
    tabs_->tabStrip()->setGeometry(layout.tabStrip);
    tabs_->tabBar()->setGeometry(0, 0, layout.tabStrip.width(), kTabRowHeight);
    tabs_->placeBrowsers(layout.templateBrowser, pageRect(layout.templateBrowser));
    rightBrowser_->setGeometry(layout.rightBrowser);
    // The splitter spans the page area of the tab strip.
    splitter_->setGeometry(splitter_->x(), kSplitterTop, kSplitterWidth,
                           qMax(0, layout.tabStrip.height() - kSplitterTop));
}

void MainWindow::onSplitterMoved(int left) {
    // The bar is moved to the dragged position first, because layoutSplit reads its x.
    splitter_->move(left, splitter_->y());
    layoutSplit();
}

void MainWindow::togglePostingView() {
    if (isSplitView()) {
        splitter_->hide();
        rightPaneButton_->hide();
        rightBrowser_->hide();
        // setChecked keeps the menu's check mark in step, whichever way the view was toggled.
        menu_.postingMode->setChecked(false);
        layoutSingle();
    } else {
        splitter_->show();
        rightPaneButton_->show();
        rightBrowser_->show();
        // Raised so the bar lies above the tab browsers it divides.
        splitter_->raise();
        menu_.postingMode->setChecked(true);
        layoutSplit();
    }
}

}  // namespace qg::shell
