// What the user does with the result list and the window: rows copied and exported, a list that follows
// new rows, a window that grows, and captions that fit.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include "scanner/scanner_layout.h"
#include "scanner_window_fixture.h"

namespace {

using namespace qg::scanner;

// The fixture adds three rows and a helper that selects whole rows in the result view.
class ScannerResultsTest : public ScannerWindowTest {
protected:
    void addRows() {
        window_->results()->addRows({
            {1, QStringLiteral("abc.com"), QStringLiteral("已被注册"), {}},
            {1, QStringLiteral("abc.cn"), QStringLiteral("未被注册"), {}},
            {3, QStringLiteral("x,y"), QStringLiteral("查询失败"), QStringLiteral("连接被拒绝")},
        });
    }
    // The old selection is cleared first. The order of the indexes does not matter, because the
    // copies follow the list's order: selecting 2 then 0 copies row 0 and then row 2.
    void selectRows(std::initializer_list<int> indexes) {
        QItemSelectionModel* selection = window_->resultView()->selectionModel();
        selection->clearSelection();
        for (const int index : indexes) {
            selection->select(window_->results()->index(index, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

TEST_F(ScannerResultsTest, SelectedRowsAreCopiedAsTabTextOrAsDomains) {
    addRows();
    selectRows({2, 0});
    window_->copyRowsAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\tabc.com\t已被注册\n3\tx,y\t查询失败\n"));
    window_->copyDomainsAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc.com\nx,y\n"));

    // Ctrl+C in the list copies the rows too.
    selectRows({1});
    window_->resultView()->setFocus();
    QTest::keyClick(window_->resultView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\tabc.cn\t未被注册\n"));
    // The context menu offers the three.
    EXPECT_EQ(window_->resultView()->contextMenuPolicy(), Qt::ActionsContextMenu);
    // These three actions belong to the view itself, so its context menu lists them in this order.
    EXPECT_EQ(window_->resultView()->actions(),
              (QList<QAction*>{window_->copyRowsAction(), window_->copyDomainsAction(),
                               window_->exportResultsAction()}));
}

// The file is UTF-8 with a byte-order mark and CRLF lines. It has the note as a fourth cell and
// quotes the cell x,y because of its comma.
TEST_F(ScannerResultsTest, ExportWritesEveryRowAsCsvThatKeepsChinese) {
    addRows();
    selectRows({0});  // the selection does not limit the export
    const QString path = home_.root() + QStringLiteral("/results.csv");
    dialogs_.fileAnswers.enqueue(path);
    window_->exportResultsAction()->trigger();
    EXPECT_EQ(dialogs_.messageTexts(), QStringList{QStringLiteral("导出成功")});
    ASSERT_EQ(dialogs_.fileRequests.size(), 1);
    EXPECT_EQ(dialogs_.fileRequests.first().defaultExtension, QStringLiteral("csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF" + QStringLiteral("编号,域名,是否被注册,说明\r\n"
                                                              "1,abc.com,已被注册,\r\n"
                                                              "1,abc.cn,未被注册,\r\n"
                                                              "3,\"x,y\",查询失败,连接被拒绝\r\n")
                                                   .toUtf8());

    // A path in a folder that does not exist fails with a message. An empty answer counts as a
    // cancel, so the count stays at the two messages so far (导出成功 and 导出失败).
    dialogs_.fileAnswers.enqueue(home_.root() + QStringLiteral("/no/such/folder/r.csv"));
    window_->exportResultsAction()->trigger();
    EXPECT_EQ(dialogs_.messageTexts().last(), QStringLiteral("导出失败"));
    dialogs_.fileAnswers.enqueue(QString());  // cancelled: nothing written, nothing said
    window_->exportResultsAction()->trigger();
    EXPECT_EQ(dialogs_.messages.size(), 2);
}

TEST_F(ScannerResultsTest, TheListFollowsNewRowsUntilTheUserScrollsAway) {
    serve();
    QString names;
    for (int i = 0; i < 20; ++i) {
        names += QStringLiteral("three%1\r\n").arg(i);
    }
    window_->nameList()->setText(names);
    startAndWait();
    QScrollBar* bar = window_->resultView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The first scan leaves the view at the bottom. Once the user scrolls to the top, a second
    // scan adds rows, raising the maximum, yet the view stays where the user put it.
    bar->setValue(0);
    const int maximumBefore = bar->maximum();
    startAndWait();
    EXPECT_GT(bar->maximum(), maximumBefore);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ScannerResultsTest, AGrownWindowGivesItsRoomToTheLists) {
    // The window is 300 wider and 200 higher. The widgets must sit where scannerLayout puts them
    // for that size, the columns must fill the viewport, the box in slot 38 keeps its default
    // place, and the window cannot shrink below the default.
    window_->resize(kDefaultClientSize + QSize(300, 200));
    ASSERT_TRUE(
        qg::testing::waitFor([this] { return window_->size() == kDefaultClientSize + QSize(300, 200); }));
    const ScannerLayout grown = scannerLayout(window_->size());
    EXPECT_EQ(window_->resultView()->geometry(), grown.resultList);
    EXPECT_EQ(window_->nameList()->geometry(), grown.nameList);
    EXPECT_EQ(button("start")->geometry(), grown.start);
    EXPECT_EQ(button("import")->geometry(), grown.importButton);
    EXPECT_EQ(window_->statusLine()->geometry(), grown.status);
    EXPECT_EQ(window_->resultView()->horizontalHeader()->length(),
              window_->resultView()->viewport()->width());
    EXPECT_EQ(box(38)->geometry(), QRect(201, 12, 45, 20));  // the boxes stay
    EXPECT_EQ(window_->minimumSize(), kDefaultClientSize);
}

TEST_F(ScannerResultsTest, NoCaptionIsClipped) {
    // Every suffix box's size hint must fit its width. Buttons and the three column captions need
    // their text width plus 8 pixels of margin.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        EXPECT_LE(box(slot)->sizeHint().width(), box(slot)->width()) << box(slot)->text().toStdString();
    }
    for (QPushButton* each : window_->findChildren<QPushButton*>()) {
        EXPECT_LE(each->fontMetrics().horizontalAdvance(each->text()) + 8, each->width())
            << each->text().toStdString();
    }
    const QHeaderView* header = window_->resultView()->horizontalHeader();
    for (int column = 0; column < 3; ++column) {
        const QString caption =
            window_->results()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(caption) + 8, header->sectionSize(column))
            << caption.toStdString();
    }
}

}  // namespace
