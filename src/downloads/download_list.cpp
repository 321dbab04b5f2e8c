/*
 * Shows the downloads as a separate window whose rows mirror the entries of Downloads by index.
 * Each entryChanged signal calls refresh for that index, which adds rows up to it and rewrites its
 * file name, state and folder. The buttons and a double-click act on the current row's index, and
 * updateButtons enables them from that entry's state after every refresh and selection change.
 */
#include "downloads/download_list.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "downloads/downloads.h"

namespace qg::downloads {

// The Qt::Window flag makes this a top-level window of its own, while the window argument stays
// its parent and owner.
DownloadList::DownloadList(Downloads& downloads, QWidget* window)
    : QWidget(window, Qt::Window),
      downloads_(downloads),
      rows_(new QTreeWidget(this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)),
      open_(new QPushButton(QStringLiteral("打开"), this)),
      openFolder_(new QPushButton(QStringLiteral("打开文件夹"), this)) {
    setObjectName(QStringLiteral("下载"));
    setWindowTitle(QStringLiteral("下载"));
    resize(520, 260);
    rows_->setObjectName(QStringLiteral("下载列表"));
    rows_->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("状态"), QStringLiteral("位置")});
    rows_->setRootIsDecorated(false);
    rows_->header()->setStretchLastSection(true);
    rows_->setColumnWidth(0, 180);
    rows_->setColumnWidth(1, 130);
    cancel_->setObjectName(QStringLiteral("取消"));
    open_->setObjectName(QStringLiteral("打开"));
    openFolder_->setObjectName(QStringLiteral("打开文件夹"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(open_);
    buttons->addWidget(openFolder_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(rows_);
    column->addLayout(buttons);

    // When no row is current, selectedIndex gives -1 and is passed on as is; updateButtons keeps
    // all three buttons disabled in that case.
    connect(cancel_, &QPushButton::clicked, this, [this] { downloads_.cancel(selectedIndex()); });
    connect(open_, &QPushButton::clicked, this, [this] { downloads_.open(selectedIndex()); });
    connect(openFolder_, &QPushButton::clicked, this, [this] { downloads_.openFolder(selectedIndex()); });
    connect(rows_, &QTreeWidget::itemSelectionChanged, this, &DownloadList::updateButtons);
    // A double-click opens the finished file.
    connect(rows_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { downloads_.open(rows_->indexOfTopLevelItem(row)); });
    // The loop below fills in entries that existed before this list was made; later changes arrive
    // through this connection.
    connect(&downloads_, &Downloads::entryChanged, this, &DownloadList::refresh);
    for (int i = 0; i < downloads_.entries().size(); ++i) {
        refresh(i);
    }
    // Starts with the last row selected, so the buttons reflect an entry from the start.
    if (rows_->topLevelItemCount() > 0) {
        rows_->setCurrentItem(rows_->topLevelItem(rows_->topLevelItemCount() - 1));
    }
    updateButtons();
}

void DownloadList::refresh(int index) {
    if (index < 0 || index >= downloads_.entries().size()) {
        return;
    }
    // Rows are only ever added, never removed, so row i always shows entry i. For example, with 2
    // rows, a refresh of index 4 first adds rows 2, 3 and 4.
    while (rows_->topLevelItemCount() <= index) {
        rows_->addTopLevelItem(new QTreeWidgetItem(rows_));
    }
    const Downloads::Entry& entry = downloads_.entries().at(index);
    QTreeWidgetItem* row = rows_->topLevelItem(index);
    const QFileInfo file(entry.path);
    row->setText(0, file.fileName());
    row->setText(1, downloadStateText(entry));
    row->setText(2, file.absolutePath());
    updateButtons();
}

// -1 when there is no current item.
int DownloadList::selectedIndex() const {
    QTreeWidgetItem* row = rows_->currentItem();
    return row != nullptr ? rows_->indexOfTopLevelItem(row) : -1;
}

void DownloadList::updateButtons() {
    const int i = selectedIndex();
    const bool valid = i >= 0 && i < downloads_.entries().size();
    // Failed only fills the state when there is no valid row; valid is false then, so every button
    // ends up disabled regardless.
    const Downloads::State state = valid ? downloads_.entries().at(i).state : Downloads::State::Failed;
    // Cancel is enabled only while the download is Running and open only once it is Completed;
    // open folder works for any state.
    cancel_->setEnabled(valid && state == Downloads::State::Running);
    open_->setEnabled(valid && state == Downloads::State::Completed);
    openFolder_->setEnabled(valid);
}

}  // namespace qg::downloads
