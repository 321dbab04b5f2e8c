// The scanner's texts without a window: replies in their declared charset, name-list files with a
// byte-order mark, the rows as clipboard text and CSV, the status line, and the window's layout.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "common/gbk_text.h"
#include "scanner/name_list_file.h"
#include "scanner/reply_text.h"
#include "scanner/result_export.h"
#include "scanner/scan_progress.h"
#include "scanner/scanner_layout.h"

namespace {

using namespace qg::scanner;

// One reply per case. head is the status line and headers up to the blank line, and body is the
// page. charset is the name declaredCharset must return, lowercased and unquoted, or empty when
// none is declared.
struct CharsetCase {
    const char* name;
    QByteArray head;
    QByteArray body;
    QByteArray charset;
};

class ReplyTextTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ReplyTextTest, TheDeclaredCharsetDecodesTheReply) {
    const CharsetCase& c = GetParam();
    // Both the name found and the decoded text are checked, because a reply read with the wrong
    // charset would not contain 已被注册.
    EXPECT_EQ(declaredCharset(c.body, c.head), c.charset);
    EXPECT_TRUE(replyText(c.body, c.head).contains(QStringLiteral("已被注册")))
        << replyText(c.body, c.head).toStdString();
}

// The same answer cell is kept in GBK and in UTF-8, so each case's body shows which decoding was
// used.
const QByteArray kGbkAnswer = qg::text::toGbk(QStringLiteral("<td>已被注册</td>"));
const QByteArray kUtf8Answer = QStringLiteral("<td>已被注册</td>").toUtf8();

// The header beats a meta tag. Header and parameter names match in any case, with spaces around
// the colon and equals sign and a quote around the name. An unknown name is still returned, but
// the text reads as UTF-8. An empty charset= is passed over for the next one. An X-Content-Type
// header, a metadata tag, a meta without charset and a meta with no closing > declare nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTextTest,
    ::testing::Values(
        CharsetCase{"GbkInTheHeader", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n\r\n",
                    kGbkAnswer, "gbk"},
        CharsetCase{"Gb2312InAMetaTag", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n",
                    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                    "</head>" +
                        kGbkAnswer,
                    "gb2312"},
        CharsetCase{"Gb18030InAShortMeta", "HTTP/1.1 200 OK\r\n\r\n", "<meta charset='GB18030'>" + kGbkAnswer,
                    "gb18030"},
        CharsetCase{"TheHeaderBeatsTheMeta",
                    "HTTP/1.1 200 OK\r\ncontent-type: text/html;charset=\"utf-8\"\r\n\r\n",
                    "<meta charset=gbk>" + kUtf8Answer, "utf-8"},
        CharsetCase{"NoneIsUtf8", "HTTP/1.1 200 OK\r\n\r\n", kUtf8Answer, ""},
        CharsetCase{"UnknownIsUtf8", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=klingon\r\n\r\n",
                    kUtf8Answer, "klingon"},
        CharsetCase{"SpacesAndQuoteAroundTheName",
                    "HTTP/1.1 200 OK\r\nContent-Type : text/html; CharSet = ' GBK'\r\n\r\n", kGbkAnswer,
                    "gbk"},
        CharsetCase{"AnEmptyCharsetIsSkippedForTheNext",
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html; xcharset=; charset=gbk\r\n\r\n", kGbkAnswer,
                    "gbk"},
        CharsetCase{"OnlyTheContentTypeHeaderCounts",
                    "HTTP/1.1 200 OK\r\nX-Content-Type: charset=utf-8\r\nContent-Type: text/html\r\n\r\n",
                    "<meta charset=gbk>" + kGbkAnswer, "gbk"},
        CharsetCase{"NoMetaWithoutItsEndOrAsPartOfAWord", "HTTP/1.1 200 OK\r\n\r\n",
                    "<metadata charset=gbk><meta name=x>" + kUtf8Answer + "<meta charset=gbk", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyTextBytesTest, BadBytesShowAsReplacementCharacters) {
    // An invalid byte becomes U+FFFD instead of ending the text, and an empty body gives an empty
    // string.
    EXPECT_EQ(replyText("a\xff", "HTTP/1.1 200 OK\r\n\r\n"), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(replyText({}, "HTTP/1.1 200 OK\r\n\r\n"), QString());
}

struct EncodedNameListCase {
    const char* name;
    QByteArray bytes;
};

class NameListEncodingTest : public ::testing::TestWithParam<EncodedNameListCase> {};

// GBK without a mark and the three marked encodings must all give the same text, with CR LF kept.
TEST_P(NameListEncodingTest, EveryEncodingGivesTheSameNames) {
    EXPECT_EQ(nameListText(GetParam().bytes), QStringLiteral("abc\r\n中文\r\n"));
}

// WriteBom is not among the encoder's flags, so the only mark is the two bytes prepended here, and
// each case has exactly one leading mark.
QByteArray utf16(QStringEncoder::Encoding encoding, const char* mark) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    return QByteArray(mark, 2) + QByteArray(encoder.encode(QStringLiteral("abc\r\n中文\r\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, NameListEncodingTest,
    ::testing::Values(EncodedNameListCase{"Gbk", qg::text::toGbk(QStringLiteral("abc\r\n中文\r\n"))},
                      EncodedNameListCase{"Utf8WithMark",
                                          "\xEF\xBB\xBF" + QStringLiteral("abc\r\n中文\r\n").toUtf8()},
                      EncodedNameListCase{"Utf16LittleEndian", utf16(QStringEncoder::Utf16LE, "\xFF\xFE")},
                      EncodedNameListCase{"Utf16BigEndian", utf16(QStringEncoder::Utf16BE, "\xFE\xFF")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NameListMarkTest, OnlyALeadingMarkCounts) {
    // Without a mark the bytes are GBK even when they would read as UTF-8.
    EXPECT_EQ(nameListText(QStringLiteral("中").toUtf8()), qg::text::fromGbk(QStringLiteral("中").toUtf8()));
    EXPECT_EQ(nameListText("\xEF\xBB\xBF"), QString());
}

// Row 2 holds a comma, quotes, a tab and a newline; row 3 has a note.
const QList<ScanRow> kRows{
    {1, QStringLiteral("abc.com"), QStringLiteral("已被注册"), {}},
    {2, QStringLiteral("a,\"b\".cn"), QStringLiteral("未被\t注册\n"), {}},
    {3, QStringLiteral("slow"), QStringLiteral("查询失败"), QStringLiteral("90 秒内没有回复")},
};

TEST(ResultExportTest, ClipboardTextHasOneLineOfThreeCellsPerRow) {
    // Each row keeps three cells and leaves the note out. A tab or newline inside a cell becomes a
    // space, so 未被\t注册\n gives "未被 注册 ". Quotes stay as they are, and an empty list gives an empty
    // string.
    EXPECT_EQ(rowsAsTabText(kRows),
              QStringLiteral("1\tabc.com\t已被注册\n2\ta,\"b\".cn\t未被 注册 \n3\tslow\t查询失败\n"));
    EXPECT_EQ(rowsAsDomains(kRows), QStringLiteral("abc.com\na,\"b\".cn\nslow\n"));
    EXPECT_EQ(rowsAsTabText({}), QString());
}

TEST(ResultExportTest, CsvIsUtf8WithAMarkAndQuotedWhereNeeded) {
    // Only row 2 is quoted, since it holds a comma, quotes, a tab and a newline. Its quotes are
    // doubled and its tab and newline are kept. Row 3's space needs no quotes, and row 1's empty
    // note leaves a trailing comma.
    const QByteArray expected = "\xEF\xBB\xBF" + QStringLiteral(
                                                     "编号,域名,是否被注册,说明\r\n"
                                                     "1,abc.com,已被注册,\r\n"
                                                     "2,\"a,\"\"b\"\".cn\",\"未被\t注册\n\",\r\n"
                                                     "3,slow,查询失败,90 秒内没有回复\r\n")
                                                     .toUtf8();
    EXPECT_EQ(rowsAsCsv(kRows), expected);
}

TEST(ScanProgressTest, SaysWhereTheScanStandsHowFastAndHowLong) {
    ScanProgress progress;
    progress.begin(1, 1000, 10'000);
    EXPECT_EQ(progress.text(10'000), QStringLiteral("第 1 / 1000 行"));
    for (int line = 1; line <= 101; ++line) {
        progress.asking(line, 10'000 + (line - 1) * 10);  // 100 names per second
    }
    EXPECT_DOUBLE_EQ(progress.namesPerSecond(), 100.0);
    EXPECT_EQ(progress.text(11'000), QStringLiteral("第 101 / 1000 行 · 每秒 100 个 · 剩余约 0:09"));
    EXPECT_EQ(progress.endText(ScanEnd::Completed, 1, 10'000 + 61'000),
              QStringLiteral("扫描完成：查询了 101 个域名，用时 1:01"));
    EXPECT_EQ(progress.endText(ScanEnd::Paused, 102, 0), QStringLiteral("已暂停：再按“开始”从第 102 行继续"));
}

// A reply that keeps the scan waiting: the line says which line waits and for how long, not a speed of
// names long past.
TEST(ScanProgressTest, ALongWaitShowsTheLineAndHowLongItWaited) {
    ScanProgress progress;
    progress.begin(1, 100, 0);
    for (int line = 1; line <= 10; ++line) {
        progress.asking(line, (line - 1) * 100);
        progress.answeredUpTo(line - 1);  // one at a time: the line before has its answer
    }
    EXPECT_EQ(progress.text(1'000), QStringLiteral("第 10 / 100 行 · 每秒 10 个 · 剩余约 0:10"));
    EXPECT_EQ(progress.text(900 + 65'000), QStringLiteral("第 10 / 100 行 · 等待回复 1:05"));
    progress.asking(11, 900 + 65'000);
    progress.answeredUpTo(10);
    EXPECT_FALSE(progress.text(900 + 65'100).contains(QStringLiteral("等待")));

    // Several at once: the wait is that of the first line still without its answer, however many after
    // it were asked.
    for (int line = 12; line <= 14; ++line) {
        progress.asking(line, 66'000 + line * 10);
    }
    progress.answeredUpTo(10);
    EXPECT_EQ(progress.text(66'140 + 3'000), QStringLiteral("第 11 / 100 行 · 等待回复 0:03"));
    progress.answeredUpTo(12);
    EXPECT_EQ(progress.text(66'140 + 3'000), QStringLiteral("第 13 / 100 行 · 等待回复 0:03"));
}

// A server that asked to slow down: the line says for how long, then goes back to the progress.
TEST(ScanProgressTest, ABackOffShowsHowLongTheScanWaits) {
    ScanProgress progress;
    progress.begin(1, 20, 0);
    progress.asking(1, 0);
    // backingOff(5,000 ms, at 100) ends at 5,100. At 200 there are 4.9 s left, shown as 0:05, and
    // at 4,200 there are 0.9 s, shown as 0:01, so what is left rounds up. An answer and the next
    // line asked bring the speed back.
    progress.backingOff(5'000, 100);
    EXPECT_EQ(progress.text(200), QStringLiteral("第 1 / 20 行 · 服务器要求放慢（HTTP 429），0:05 后继续"));
    EXPECT_EQ(progress.text(4'200), QStringLiteral("第 1 / 20 行 · 服务器要求放慢（HTTP 429），0:01 后继续"));
    progress.answeredUpTo(1);
    progress.asking(2, 5'100);
    EXPECT_TRUE(progress.text(5'200).startsWith(QStringLiteral("第 2 / 20 行 · 每秒")));
}

// 暂停 then 开始 goes on with the same scan: its closing line counts every name and all its time.
TEST(ScanProgressTest, AScanResumedAfterAPauseCountsAllItsNames) {
    ScanProgress progress;
    progress.begin(1, 10, 0);
    for (int line = 1; line <= 4; ++line) {
        progress.asking(line, line * 1000);
    }
    // Scan time counts only while running: 0 to 5,000 before the pause plus 100,000 to 111,000
    // after it makes 16 s. The names are the 4 asked before and the 6 after.
    progress.end(ScanEnd::Paused, 5, 5'000);
    progress.begin(5, 10, 100'000);  // a long pause: not counted as scan time
    for (int line = 5; line <= 10; ++line) {
        progress.asking(line, 100'000 + line * 1000);
    }
    progress.end(ScanEnd::Completed, 1, 111'000);
    EXPECT_EQ(progress.endText(ScanEnd::Completed, 1, 111'000),
              QStringLiteral("扫描完成：查询了 10 个域名，用时 0:16"));

    // A new scan from the first line counts afresh.
    progress.begin(1, 10, 200'000);
    progress.asking(1, 200'000);
    progress.end(ScanEnd::Completed, 1, 202'000);
    EXPECT_EQ(progress.endText(ScanEnd::Completed, 1, 202'000),
              QStringLiteral("扫描完成：查询了 1 个域名，用时 0:02"));
}

TEST(ScanProgressTest, TheSpeedFollowsTheLastSeconds) {
    ScanProgress progress;
    progress.begin(1, 100'000, 0);
    int line = 0;
    qint64 now = 0;
    // Over the whole run, 1,100 names in about 11 s would be 100 a second. A result near 10 shows
    // the speed is taken from the last seconds only.
    for (; line < 1000; ++line, now += 1) {  // fast at first
        progress.asking(line + 1, now);
    }
    for (int slow = 0; slow < 100; ++slow, ++line, now += 100) {  // then 10 names per second for 10 s
        progress.asking(line + 1, now);
    }
    EXPECT_NEAR(progress.namesPerSecond(), 10.0, 0.5);
}

TEST(DurationTextTest, MinutesOrHours) {
    // Seconds show as m:ss below an hour and as h:mm:ss from 3,600 on, so 3,662 s is 1:01:02.
    EXPECT_EQ(durationText(0), QStringLiteral("0:00"));
    EXPECT_EQ(durationText(59), QStringLiteral("0:59"));
    EXPECT_EQ(durationText(3599), QStringLiteral("59:59"));
    EXPECT_EQ(durationText(3600 + 62), QStringLiteral("1:01:02"));
}

TEST(ScannerLayoutTest, TheDefaultSizeKeepsEveryPlaceAndMoreRoomGoesToTheLists) {
    // The default size gives every control a fixed place, and any smaller size is laid out as the
    // default.
    const ScannerLayout base = scannerLayout(kDefaultClientSize);
    EXPECT_EQ(base.nameList, QRect(16, 248, 96, 128));
    EXPECT_EQ(base.singleName, QRect(16, 384, 72, 20));
    EXPECT_EQ(base.add, QRect(96, 382, 56, 24));
    EXPECT_EQ(base.importButton, QRect(20, 414, 64, 24));
    EXPECT_EQ(base.exportButton, QRect(92, 414, 64, 24));
    EXPECT_EQ(base.resultList, QRect(200, 224, 360, 184));
    EXPECT_EQ(base.start, QRect(224, 416, 64, 24));
    EXPECT_EQ(base.clearResults, QRect(464, 416, 80, 24));
    EXPECT_GE(base.status.top(), base.clearResults.bottom());
    EXPECT_LE(base.status.bottom(), kDefaultClientSize.height() - 1);
    // Smaller than the default is the default.
    EXPECT_EQ(scannerLayout({100, 100}).resultList, base.resultList);

    // The extra 300 × 200 goes to the lists. The result list grows from 360 × 184 to 660 × 384 and
    // the name list from 128 to 328 high. The controls below move down 200 (384 to 584, 416 to
    // 616), and the status line keeps its bottom margin and widens by 300.
    const ScannerLayout big = scannerLayout(kDefaultClientSize + QSize(300, 200));
    EXPECT_EQ(big.nameList, QRect(16, 248, 96, 328));
    EXPECT_EQ(big.resultList, QRect(200, 224, 660, 384));
    EXPECT_EQ(big.singleName.topLeft(), QPoint(16, 584));
    EXPECT_EQ(big.start.topLeft(), QPoint(224, 616));
    EXPECT_EQ(big.status.bottom(), kDefaultClientSize.height() + 200 - 1 -
                                       (kDefaultClientSize.height() - 1 - base.status.bottom()));
    EXPECT_EQ(big.status.width(), base.status.width() + 300);
}

}  // namespace
