// The scanner window as a user drives it: boxes and buttons, generation, the list buttons, a scan against
// a registrar on 127.0.0.1 with pause, resume and stop (also while a dialog is open), failed names, the
// status line, and import and export of the name list through the dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <optional>

#include "common/gbk_text.h"
#include "local_http_server.h"
#include "scanned_registrar.h"
#include "scanner/http_fetch.h"
#include "scanner/name_list_edit.h"
#include "scanner/result_list_model.h"
#include "scanner/scanner_layout.h"
#include "scanner/scanner_window.h"
#include "scanner/slot_table.h"
#include "scanner_window_fixture.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using namespace qg::scanner;
using qg::testing::HttpReply;
using qg::testing::LocalHttpServer;
using qg::testing::RecordedRequest;

// Pins the window's title, size, the caption and rectangle of every box and button, the results
// table's headers and column widths, and the status line's place, and checks that every slot
// starts unticked.
TEST_F(ScannerWindowTest, EveryControlSitsAtItsPlaceWithItsCaption) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("域名批量扫描-Quillgate"));
    EXPECT_EQ(window_->size(), kDefaultClientSize);
    const QString characters = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-");
    // Character slots 1 to 37 hold the characters in string order on a grid of five columns; for
    // example "-" is index 36, so slot 37 sits at x = 16 + 32 * 1 = 48 and y = 12 + 20 * 7 = 152.
    for (int i = 0; i < characters.size(); ++i) {
        EXPECT_EQ(box(i + 1)->text(), QString(characters.at(i)));
        EXPECT_EQ(box(i + 1)->geometry(), QRect(16 + 32 * (i % 5), 12 + 20 * (i / 5), 26, 20)) << i;
    }
    // The top-level domain boxes follow the character slots, starting at kFirstTldSlot, in this
    // exact order; the split on single spaces gives the 49 captions counted below.
    const QStringList tlds =
        QStringLiteral(
            "com net biz org cn mobi name info sh tv tw sc am fm cc la be at ag sg mn ws gs im "
            "bz vc nu us jp in ac io net.cn com.cn asia tl cx gd vg pl tm tk tc se ms md li ch mu")
            .split(u' ');
    // ASSERT rather than EXPECT, so that a miscounted literal stops the test before the loop reads
    // slots past the last domain box.
    ASSERT_EQ(tlds.size(), 49);
    for (int i = 0; i < tlds.size(); ++i) {
        EXPECT_EQ(box(kFirstTldSlot + i)->text(), tlds.at(i));
    }
    // The domain boxes do not lie on a regular grid in slot order, so a sample of slots, including
    // the wider net.cn and com.cn boxes, is checked rectangle by rectangle.
    EXPECT_EQ(box(38)->geometry(), QRect(201, 12, 45, 20));   // com
    EXPECT_EQ(box(40)->geometry(), QRect(336, 12, 45, 20));   // biz
    EXPECT_EQ(box(41)->geometry(), QRect(291, 12, 45, 20));   // org
    EXPECT_EQ(box(42)->geometry(), QRect(516, 12, 45, 20));   // cn
    EXPECT_EQ(box(53)->geometry(), QRect(201, 32, 45, 20));   // la
    EXPECT_EQ(box(70)->geometry(), QRect(201, 132, 77, 20));  // net.cn
    EXPECT_EQ(box(71)->geometry(), QRect(471, 112, 63, 20));  // com.cn
    EXPECT_EQ(box(86)->geometry(), QRect(291, 132, 45, 20));  // mu
    // Slots 87 to 92 are the length boxes "1位" to "6位", stacked 23 pixels apart; for example
    // length 6 gives y = 248 + 23 * 5 = 363.
    for (int length = 1; length <= 6; ++length) {
        EXPECT_EQ(box(86 + length)->text(), QStringLiteral("%1位").arg(length));
        EXPECT_EQ(box(86 + length)->geometry(), QRect(120, 248 + 23 * (length - 1), 40, 16));
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        EXPECT_FALSE(box(slot)->isChecked()) << slot;
    }

    // Each entry pairs a button's object name, which button() looks up, with its expected caption
    // and rectangle.
    const struct {
        const char* name;
        const char* caption;
        QRect geometry;
    } buttons[] = {
        {"selectAllCharacters", "全选", {20, 182, 64, 24}},
        {"cancelCharacters", "取消", {92, 182, 64, 24}},
        {"generate", "生成域名", {20, 216, 64, 24}},
        {"clearList", "清空列表", {92, 216, 64, 24}},
        {"add", "加入", {96, 382, 56, 24}},
        {"import", "导入域名", {20, 414, 64, 24}},
        {"export", "导出域名", {92, 414, 64, 24}},
        {"selectAllTlds", "全选", {266, 182, 80, 24}},
        {"cancelTlds", "取消", {370, 182, 80, 24}},
        {"start", "开始", {224, 416, 64, 24}},
        {"pause", "暂停", {304, 416, 64, 24}},
        {"stop", "停止", {384, 416, 64, 24}},
        {"clearResults", "清空结果", {464, 416, 80, 24}},
    };
    // ASSERT_NE stops this test at the first missing button, because the checks after it would
    // dereference null.
    for (const auto& expected : buttons) {
        QPushButton* found = button(expected.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->text(), QString::fromUtf8(expected.caption)) << expected.name;
        EXPECT_EQ(found->geometry(), expected.geometry) << expected.name;
    }
    EXPECT_EQ(window_->nameList()->geometry(), QRect(16, 248, 96, 128));
    EXPECT_EQ(window_->singleName()->geometry(), QRect(16, 384, 72, 20));
    EXPECT_TRUE(window_->singleName()->text().isEmpty());
    QTableView* results = window_->resultView();
    EXPECT_EQ(results->geometry(), QRect(200, 224, 360, 184));
    const QStringList headers{QStringLiteral("编号"), QStringLiteral("域名"), QStringLiteral("是否被注册")};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(window_->results()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                  headers.at(column));
    }
    // The first two columns have fixed widths of 50 and 130 pixels; the third column takes the
    // rest of the viewport.
    EXPECT_EQ(results->horizontalHeader()->sectionSize(0), 50);
    EXPECT_EQ(results->horizontalHeader()->sectionSize(1), 130);
    // The last column takes the rest of the list's width: no horizontal scroll bar is ever needed.
    EXPECT_GE(results->horizontalHeader()->sectionSize(2), 170);
    // The header's total length equals the viewport width, so the three columns fill the table
    // exactly.
    EXPECT_EQ(results->horizontalHeader()->length(), results->viewport()->width());
    EXPECT_GE(window_->statusLine()->geometry().top(), 440);
}

// Slot 88 ("2位") is ticked by hand first and must survive every press, which shows that neither
// pair of buttons touches the length boxes.
TEST_F(ScannerWindowTest, SelectAllAndCancelActOnTheirOwnSlotsOnly) {
    box(88)->setChecked(true);  // "2位"
    button("selectAllCharacters")->click();
    button("selectAllTlds")->click();
    button("cancelCharacters")->click();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // After the domains are selected and the characters cancelled, only the domain slots 38 to
        // 86 and the hand-ticked slot 88 stay ticked.
        EXPECT_EQ(box(slot)->isChecked(), (slot >= 38 && slot <= 86) || slot == 88) << slot;
    }
    button("cancelTlds")->click();
    button("selectAllCharacters")->click();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // After the domains are cancelled and the characters selected again, only the character
        // slots 1 to 37 and slot 88 stay ticked.
        EXPECT_EQ(box(slot)->isChecked(), slot <= 37 || slot == 88) << slot;
    }
}

// The boxes are ticked in the order a, -, 0, but the generated names follow slot order: 0 (slot
// 1), a (slot 11), - (slot 37).
TEST_F(ScannerWindowTest, GenerationUsesSlotOrderAndAppendsToTheList) {
    tick(QStringLiteral("a"));
    tick(QStringLiteral("-"));
    tick(QStringLiteral("0"));
    tick(QStringLiteral("1位"));
    // The existing text stays in front of the new names, and each new name ends with CR LF.
    window_->nameList()->setText(QStringLiteral("old\r\n"));
    button("generate")->click();
    EXPECT_EQ(list(), QStringLiteral("old\r\n0\r\na\r\n-\r\n"));
    // The length boxes are read, never changed.
    EXPECT_TRUE(box(87)->isChecked());
    EXPECT_FALSE(box(88)->isChecked());
}

// Generation needs at least one character and at least one length; with either missing, the list
// stays empty and no message is shown.
TEST_F(ScannerWindowTest, NothingIsGeneratedWithoutCharactersOrLengths) {
    tick(QStringLiteral("3位"));
    button("generate")->click();
    EXPECT_EQ(list(), QString());
    // Box 89 is "3位", the box ticked above, so from here on no length is ticked.
    box(89)->setChecked(false);
    tick(QStringLiteral("x"));
    button("generate")->click();
    EXPECT_EQ(list(), QString());
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

// All 37 characters at length 5 give 37^5 = 69343957 names, which exceeds the 5000000 the message
// states; the refusal leaves the list as it was and shows one message carrying both numbers.
TEST_F(ScannerWindowTest, TooManyNamesAreRefusedWithAMessage) {
    button("selectAllCharacters")->click();
    tick(QStringLiteral("5位"));
    window_->nameList()->setText(QStringLiteral("kept\r\n"));
    button("generate")->click();
    EXPECT_EQ(list(), QStringLiteral("kept\r\n"));
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages.first().text.contains(QStringLiteral("69343957")));
    EXPECT_TRUE(dialogs_.messages.first().text.contains(QStringLiteral("5000000")));
}

// All 37 characters at length 4 give 37^4 = 1874161 names; the trailing CR LF leaves one empty
// line after them, so there are 1874162 lines.
TEST_F(ScannerWindowTest, AllFourCharacterNamesArriveInTheList) {
    button("selectAllCharacters")->click();
    tick(QStringLiteral("4位"));
    button("generate")->click();
    EXPECT_EQ(window_->nameList()->content().lineCount(), 1'874'162);
    // Index 1874160 is the last name, and since "-" fills the last slot, it is "----".
    EXPECT_EQ(window_->nameList()->content().line(1'874'160), QStringLiteral("----"));
}

// Add appends the field's text and CR LF on each press and leaves the field as it is; an empty
// field still appends a bare CR LF.
TEST_F(ScannerWindowTest, AddAppendsTheSingleNameAsItIs) {
    window_->singleName()->setText(QStringLiteral("abc"));
    button("add")->click();
    button("add")->click();
    EXPECT_EQ(list(), QStringLiteral("abc\r\nabc\r\n"));
    EXPECT_EQ(window_->singleName()->text(), QStringLiteral("abc"));
    window_->singleName()->clear();
    button("add")->click();
    EXPECT_EQ(list(), QStringLiteral("abc\r\nabc\r\n\r\n"));
}

// The ticked domains go into the query string in slot order, and each list line with text gets one
// request; the empty second line is skipped.
TEST_F(ScannerWindowTest, ScanAsksEveryNameOnceAndListsEveryAnswerCell) {
    serve();
    tick(QStringLiteral("com"));
    tick(QStringLiteral("net"));
    window_->nameList()->setText(QStringLiteral("three\r\n\r\none\r\nnone\r\n"));
    startAndWait();

    // Three requests for four lines: the empty line is never sent to the registrar.
    ASSERT_EQ(server_.requests().size(), 3);
    EXPECT_EQ(server_.requests().at(0).target,
              QByteArray("/domain/search.php?checkAvail2=1&domainToCheck=three&tld%5B%5D=com&tld%5B%5D=net"
                         "&image12.x=6&image12.y=13"));
    EXPECT_EQ(askedNames(), (QStringList{"three", "one", "none"}));
    const QList<ScanRow> found = rows();
    // The rows come from the cells of each reply, not from the ticked domains: "three" yields
    // three rows, including three.cn, which was never ticked.
    ASSERT_EQ(found.size(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(found.at(i).line, 1);
    }
    EXPECT_EQ(found.at(0).domain, QStringLiteral("three.com"));
    EXPECT_EQ(found.at(0).answer, QStringLiteral("已被注册"));
    EXPECT_EQ(found.at(2).domain, QStringLiteral("three.cn"));
    EXPECT_EQ(found.at(3).line, 3);
    EXPECT_EQ(found.at(3).answer, QStringLiteral("未被注册"));
    EXPECT_EQ(window_->results()->data(window_->results()->index(3, 0), Qt::DisplayRole).toString(),
              QStringLiteral("3"));
    // A page without an answer cell is accounted for too.
    EXPECT_EQ(found.at(4).line, 4);
    EXPECT_EQ(found.at(4).domain, QStringLiteral("none"));
    EXPECT_EQ(found.at(4).answer, QStringLiteral("查询失败"));
    EXPECT_EQ(window_->results()->data(window_->results()->index(4, 2), Qt::ToolTipRole).toString(),
              QStringLiteral("回复中没有查询结果"));
    EXPECT_EQ(window_->scanControl().state(), ScanState::Started);
    EXPECT_EQ(window_->scanControl().resumeIndex(), 1);
    EXPECT_FALSE(window_->scanControl().isRunning());
}

TEST_F(ScannerWindowTest, PauseResumeAndStopFollowTheButtons) {
    // Each click is queued with a zero timer from inside the server's handler, so it lands while
    // the window waits for that name's reply.
    serve([this](const QString& name) {
        // Pressed while the reply for that name is awaited.
        if (name == QLatin1String("n3")) {
            QTimer::singleShot(0, button("pause"), &QPushButton::click);
        }
        if (name == QLatin1String("n5")) {
            QTimer::singleShot(0, button("stop"), &QPushButton::click);
        }
    });
    window_->nameList()->setText(QStringLiteral("n1\r\nn2\r\nn3\r\nn4\r\nn5\r\nn6\r\n"));
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"n1", "n2", "n3"}));
    EXPECT_EQ(window_->scanControl().resumeIndex(), 4);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().last().line, 3);

    // Clearing the results does not touch the pause point.
    button("clearResults")->click();
    EXPECT_EQ(rows().size(), 0);
    EXPECT_EQ(window_->scanControl().resumeIndex(), 4);
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"n1", "n2", "n3", "n4", "n5"}));
    EXPECT_EQ(window_->scanControl().resumeIndex(), 1);
    EXPECT_EQ(rows().first().line, 4);

    // After the stop the next scan starts at line 1 (and pauses at n3 again).
    server_.clearRequests();
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"n1", "n2", "n3"}));
}

TEST_F(ScannerWindowTest, ARunToTheEndAfterAPauseKeepsThePausedLine) {
    serve([this](const QString& name) {
        if (name == QLatin1String("b")) {
            QTimer::singleShot(0, button("pause"), &QPushButton::click);
        }
    });
    window_->nameList()->setText(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    startAndWait();
    EXPECT_EQ(window_->scanControl().resumeIndex(), 3);
    server_.clearRequests();
    serve();
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"c", "d"}));
    EXPECT_EQ(window_->scanControl().resumeIndex(), 3);
    server_.clearRequests();
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"c", "d"}));
}

// The second click lands while a's reply is awaited; the scan neither restarts nor asks any name
// twice.
TEST_F(ScannerWindowTest, ASecondStartWhileScanningIsIgnored) {
    serve([this](const QString& name) {
        if (name == QLatin1String("a")) {
            QTimer::singleShot(0, button("start"), &QPushButton::click);
        }
    });
    window_->nameList()->setText(QStringLiteral("a\r\nb\r\n"));
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"a", "b"}));
}

// Ticking org, clearing the list and clearing the results while a is awaited change neither the
// names nor the domains the running scan sends.
TEST_F(ScannerWindowTest, WhatChangesDuringAScanDoesNotChangeTheScan) {
    tick(QStringLiteral("com"));
    serve([this](const QString& name) {
        if (name == QLatin1String("a")) {
            QTimer::singleShot(0, window_.get(), [this] {
                tick(QStringLiteral("org"));
                button("clearList")->click();
                button("clearResults")->click();
            });
        }
    });
    window_->nameList()->setText(QStringLiteral("a\r\nb\r\n"));
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"a", "b"}));
    // The request for b carries no org, so the domains are read once, when the scan starts.
    EXPECT_FALSE(server_.requests().at(1).target.contains("org"));
    // The rows of the request under way start the emptied list.
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().first().line, 1);
    EXPECT_EQ(list(), QString());
}

// The hanging name gets a failed row once the time limit passes, and the scan goes on to the next
// line.
TEST_F(ScannerWindowTest, ANameWhoseReplyNeverComesGetsAFailedRowWithTheReason) {
    // Short, yet long enough for the other names' replies on a busy machine.
    window_->fetcher()->setDefaultTimeLimit(2s);
    server_.setFallback([](const RecordedRequest& request) {
        if (request.target.contains("domainToCheck=slow&")) {
            HttpReply hang;
            hang.hang = true;
            return hang;
        }
        return qg::testing::registrarPage(QStringLiteral("one"));
    });
    // The last line has no CR LF and is still asked.
    window_->nameList()->setText(QStringLiteral("fast\r\nslow\r\nlast"));
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"fast", "slow", "last"}));
    const QList<ScanRow> found = rows();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0).line, 1);
    EXPECT_EQ(found.at(1).line, 2);
    EXPECT_EQ(found.at(1).domain, QStringLiteral("slow"));
    EXPECT_EQ(found.at(1).answer, QStringLiteral("查询失败"));
    const QString tooltip =
        window_->results()->data(window_->results()->index(1, 2), Qt::ToolTipRole).toString();
    // The tooltip gives the reason, a wait of some seconds without a reply; only that fixed text
    // is checked, not the number.
    EXPECT_TRUE(tooltip.contains(QStringLiteral("秒内没有回复"))) << tooltip.toStdString();
    EXPECT_EQ(found.at(2).line, 3);
}

TEST_F(ScannerWindowTest, ClosingTheWindowDuringAScanEndsItAtOnce) {
    // Closed once the first request has arrived, while its reply is awaited.
    server_.setFallback([this](const RecordedRequest&) {
        // Queued to run after the handler returns, so the close happens while the window waits for
        // a's reply.
        QTimer::singleShot(0, window_.get(), &QWidget::close);
        HttpReply hang;
        hang.hang = true;
        return hang;
    });
    window_->nameList()->setText(QStringLiteral("a\r\nb\r\nc\r\n"));
    startAndWait();
    EXPECT_EQ(askedNames(), QStringList{"a"});
    EXPECT_EQ(window_->scanControl().resumeIndex(), 1);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(window_->isVisible());
    // The server counts one connection closed by the client, which shows the pending request was
    // aborted rather than left waiting.
    EXPECT_TRUE(qg::testing::waitFor([this] { return server_.hangUps() == 1; }))
        << "the request was left open";
}

// Each clear button empties only its own side: the list or the results.
TEST_F(ScannerWindowTest, ClearListKeepsResultsAndClearResultsKeepsTheList) {
    serve();
    window_->nameList()->setText(QStringLiteral("one\r\n"));
    startAndWait();
    ASSERT_EQ(rows().size(), 1);
    button("clearList")->click();
    EXPECT_EQ(list(), QString());
    EXPECT_EQ(rows().size(), 1);
    window_->nameList()->setText(QStringLiteral("x\r\n"));
    button("clearResults")->click();
    EXPECT_EQ(rows().size(), 0);
    EXPECT_EQ(list(), QStringLiteral("x\r\n"));
}

// Export writes the list, non-ASCII text included, in the byte form compared below; import reads
// that form back to the same text; and a second export yields bytes equal to qg::text::toGbk of
// the text.
TEST_F(ScannerWindowTest, ExportThenImportGivesTheSameListByteForByte) {
    const QString path = home_.root() + QStringLiteral("/names.txt");
    const QString text = QStringLiteral("abc\r\n中文域名\r\n");
    window_->nameList()->setText(text);
    // ScriptedDialogs hands out queued paths as the file dialogs' answers, one per dialog.
    dialogs_.fileAnswers.enqueue(path);
    button("export")->click();
    EXPECT_EQ(dialogs_.messageTexts(), QStringList{QStringLiteral("导出成功")});
    ASSERT_EQ(dialogs_.fileRequests.size(), 1);
    // The save dialog is asked with a *.txt filter and a txt default extension.
    EXPECT_EQ(dialogs_.fileRequests.first().filter, QStringLiteral("*.txt"));
    EXPECT_EQ(dialogs_.fileRequests.first().defaultExtension, QStringLiteral("txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("abc\r\n\xD6\xD0\xCE\xC4\xD3\xF2\xC3\xFB\r\n"));
    file.close();

    window_->nameList()->setText(QStringLiteral("something else"));
    dialogs_.fileAnswers.enqueue(path);
    button("import")->click();
    EXPECT_EQ(list(), text);
    dialogs_.fileAnswers.enqueue(home_.root() + QStringLiteral("/again.txt"));
    button("export")->click();
    QFile again(home_.root() + QStringLiteral("/again.txt"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), qg::text::toGbk(text));
}

// Importing an empty file empties the list, and no message box is shown.
TEST_F(ScannerWindowTest, ImportReplacesTheListEvenWithAnEmptyFile) {
    const QString empty = home_.root() + QStringLiteral("/empty.txt");
    QFile(empty).open(QIODevice::WriteOnly);
    window_->nameList()->setText(QStringLiteral("old\r\n"));
    dialogs_.fileAnswers.enqueue(empty);
    button("import")->click();
    EXPECT_EQ(list(), QString());

    // A last line without CR LF is taken as it is, and the scan still asks it.
    const QString lastLine = home_.root() + QStringLiteral("/last.txt");
    QFile file(lastLine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file ends without CR LF after "last"; import keeps it as written.
    file.write("one\r\nlast");
    file.close();
    dialogs_.fileAnswers.enqueue(lastLine);
    button("import")->click();
    EXPECT_EQ(list(), QStringLiteral("one\r\nlast"));
    serve();
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"one", "last"}));
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

// An empty string from a file dialog counts as cancelled: import and export both leave the list
// and the folder as they were and show no message.
TEST_F(ScannerWindowTest, CancelOrAnUnreadableFileChangesNothing) {
    window_->nameList()->setText(QStringLiteral("kept\r\n"));
    dialogs_.fileAnswers.append({QString(), QString()});  // both file dialogs are cancelled
    button("import")->click();
    button("export")->click();
    EXPECT_EQ(list(), QStringLiteral("kept\r\n"));
    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_EQ(QDir(home_.root()).entryList(QStringList{QStringLiteral("*.txt")}), QStringList());

    // A path that does not exist is imported as a silent no-op, like a cancel.
    dialogs_.fileAnswers.enqueue(home_.root() + QStringLiteral("/missing.txt"));
    button("import")->click();
    EXPECT_EQ(list(), QStringLiteral("kept\r\n"));
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

// The parent folders do not exist, so the file cannot be opened and a failure message is shown.
TEST_F(ScannerWindowTest, AFailedExportSaysSo) {
    window_->nameList()->setText(QStringLiteral("a\r\n"));
    dialogs_.fileAnswers.enqueue(home_.root() + QStringLiteral("/no/such/folder/list.txt"));
    button("export")->click();
    EXPECT_EQ(dialogs_.messageTexts(), QStringList{QStringLiteral("导出失败")});
}

// An empty list still makes a file, of zero bytes, and reports success.
TEST_F(ScannerWindowTest, AnEmptyListExportsAsAnEmptyFile) {
    const QString path = home_.root() + QStringLiteral("/empty-export.txt");
    dialogs_.fileAnswers.enqueue(path);
    button("export")->click();
    EXPECT_EQ(dialogs_.messageTexts(), QStringList{QStringLiteral("导出成功")});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
}

// A file dialog the user leaves open: it stays until the condition holds, then is cancelled.
class LingeringDialogs final : public qg::platform::Dialogs {
public:
    // Polled while the dialog stays open; the dialog returns, as cancelled, once this yields true.
    std::function<bool()> closeWhen;
    // Set by linger to whether closeWhen held within the 30-second wait.
    bool closedInTime = false;

    // Messages are always answered with Ok, and text prompts with nullopt, so that only the file
    // dialogs linger.
    qg::platform::MessageAnswer showMessage(QWidget*, const qg::platform::MessageRequest&) override {
        return qg::platform::MessageAnswer::Ok;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    // Open, save and folder dialogs all linger, then return an empty string, which the window
    // takes as cancelled.
    QString chooseOpenFile(QWidget*, const qg::platform::FileDialogRequest&) override { return linger(); }
    QString chooseSaveFile(QWidget*, const qg::platform::FileDialogRequest&) override { return linger(); }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return linger(); }

private:
    // The wait keeps the event loop running while the dialog is open, as a modal dialog would, so
    // the scan's network replies and timers are still delivered.
    QString linger() {
        // A modal dialog runs its own event loop, as this wait does.
        closedInTime = qg::testing::waitFor(closeWhen, 30000);
        return {};
    }
};

// A second window is given its own lingering dialogs; its short 300 ms time limit is used against
// a dialog that stays open for at least 600 ms.
TEST_F(ScannerWindowTest, TheScanGoesOnWhileADialogStaysOpenPastTheTimeLimit) {
    LingeringDialogs lingering;
    ScannerWindow window(lingering);
    window.show();
    window.fetcher()->setDefaultTimeLimit(300ms);
    // Shared with the timer callback, which may run after this lambda's copy is gone.
    auto limitPassed = std::make_shared<bool>(false);
    server_.setFallback([&window, limitPassed](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        if (name == QLatin1String("one1")) {
            // The user opens "导出域名" while the first reply is awaited and leaves it open well past the
            // time limit.
            QTimer::singleShot(
                0, &window, [&window] { window.findChild<QPushButton*>(QStringLiteral("export"))->click(); });
            // After 600 ms, twice the time limit, the dialog may close, provided the scan has also
            // ended.
            QTimer::singleShot(600ms, &window, [limitPassed] { *limitPassed = true; });
            HttpReply reply = qg::testing::registrarPage(name);
            // The reply comes 100 ms later, while the dialog is still open; the row must show the
            // registrar's answer, not a timeout.
            reply.delayMs = 100;  // arrives while the dialog is open
            return reply;
        }
        return qg::testing::registrarPage(name);
    });
    // The dialog closes only once the time limit has long passed and the scan has ended, so the
    // whole scan runs under the open dialog.
    lingering.closeWhen = [&window, limitPassed] {
        return *limitPassed && !window.scanControl().isRunning();
    };
    window.nameList()->setText(QStringLiteral("one1\r\none2\r\nthree3\r\n"));
    window.findChild<QPushButton*>(QStringLiteral("start"))->click();
    ASSERT_TRUE(qg::testing::waitFor([&] { return !window.scanControl().isRunning(); }, 30000));
    // closedInTime is false if the 30-second wait ran out, that is, if the scan never ended while
    // the dialog was open.
    ASSERT_TRUE(qg::testing::waitFor([&] { return lingering.closedInTime; }, 30000))
        << "the scan stood still while the dialog was open";
    ASSERT_EQ(window.results()->rowCount(), 5);
    EXPECT_EQ(window.results()->row(0).domain, QStringLiteral("one1.com"));
    EXPECT_EQ(window.results()->row(0).answer, QStringLiteral("未被注册"));
    EXPECT_TRUE(window.statusLine()->text().startsWith(QStringLiteral("扫描完成")))
        << window.statusLine()->text().toStdString();
}

// Pause or stop and then start are both queued while n2 is awaited; the start undoes the pending
// pause or stop, so the same scan asks every name and ends normally.
TEST_F(ScannerWindowTest, StartAfterPauseOrStopDuringARequestRunsOnInTheSameScan) {
    for (const char* pressed : {"pause", "stop"}) {
        server_.clearRequests();
        serve([this, pressed](const QString& name) {
            if (name == QLatin1String("n2")) {
                QTimer::singleShot(0, button(pressed), &QPushButton::click);
                QTimer::singleShot(0, button("start"), &QPushButton::click);
            }
        });
        // Each round starts with no rows and no recorded requests, so the counts below belong to
        // that round alone.
        button("clearResults")->click();
        window_->nameList()->setText(QStringLiteral("n1\r\nn2\r\nn3\r\nn4\r\n"));
        startAndWait();
        EXPECT_EQ(askedNames(), (QStringList{"n1", "n2", "n3", "n4"})) << pressed;
        EXPECT_EQ(rows().size(), 4) << pressed;
        EXPECT_EQ(window_->scanControl().state(), ScanState::Started);
        EXPECT_TRUE(window_->statusLine()->text().startsWith(QStringLiteral("扫描完成"))) << pressed;
    }
}

TEST_F(ScannerWindowTest, TheStatusLineSaysWhichLineIsAskedAndHowTheScanEnded) {
    // Long enough for the wait to show on the status line.
    window_->fetcher()->setDefaultTimeLimit(6s);
    server_.setFallback([](const RecordedRequest& request) {
        const QString name = qg::testing::askedName(request.target);
        if (name == QLatin1String("c")) {
            HttpReply hang;
            hang.hang = true;
            return hang;
        }
        return qg::testing::registrarPage(name);
    });
    window_->nameList()->setText(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    button("start")->click();
    // Three requests mean c's request has been sent and its reply is now awaited.
    ASSERT_TRUE(server_.waitForRequests(3));
    // While the reply for line 3 is awaited, the status line names line 3 of 4.
    EXPECT_TRUE(qg::testing::waitFor([this] {
        return window_->statusLine()->text().startsWith(QStringLiteral("第 3 / 4 行"));
    })) << window_->statusLine()->text().toStdString();
    // A long wait says so, with the time waited, instead of a speed of names long past.
    EXPECT_TRUE(qg::testing::waitFor([this] {
        // After some waiting, the status line appends the time waited, given in minutes and
        // seconds; only its first digits are matched.
        return window_->statusLine()->text().startsWith(QStringLiteral("第 3 / 4 行 · 等待回复 0:0"));
    })) << window_->statusLine()->text().toStdString();
    button("pause")->click();
    // The pause takes effect only once c's request ends, by the 6 s time limit at the latest,
    // hence the 20-second wait.
    ASSERT_TRUE(qg::testing::waitFor([this] { return !window_->scanControl().isRunning(); }, 20000));
    // The pause point is the line after the one in progress: 4.
    EXPECT_EQ(window_->statusLine()->text(), QStringLiteral("已暂停：再按“开始”从第 4 行继续"));
    EXPECT_TRUE(dialogs_.messages.isEmpty()) << "the end of a scan is no message box";

    // Going on after the pause: the closing line counts every name of the scan, not only the last one.
    button("start")->click();
    ASSERT_TRUE(qg::testing::waitFor([this] { return !window_->scanControl().isRunning(); }, 20000));
    EXPECT_TRUE(window_->statusLine()->text().startsWith(QStringLiteral("扫描完成：查询了 4 个域名")))
        << window_->statusLine()->text().toStdString();
}

// The file starts with the UTF-8 byte order mark; import drops the mark, decodes the rest as
// UTF-8, and the scan asks "abc" as the first name, without the mark in front.
TEST_F(ScannerWindowTest, ImportReadsAFileWithAByteOrderMarkInItsEncoding) {
    const QString path = home_.root() + QStringLiteral("/bom.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF" + QStringLiteral("abc\r\n中文\r\n").toUtf8());
    file.close();
    dialogs_.fileAnswers.enqueue(path);
    button("import")->click();
    EXPECT_EQ(list(), QStringLiteral("abc\r\n中文\r\n"));
    serve();
    startAndWait();
    EXPECT_EQ(askedNames(), (QStringList{"abc", "中文"}));
    ASSERT_EQ(server_.requests().size(), 2);
    EXPECT_TRUE(server_.requests().at(0).target.contains("domainToCheck=abc&"));
}

}  // namespace
