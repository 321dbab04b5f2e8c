// Downloads without windows: file names, the partial file and its move into place, the record file and the
// speed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "downloads/download_files.h"
#include "downloads/download_record.h"
#include "downloads/download_speed.h"

namespace qg::downloads {
namespace {

// ---- Download files -------------------------------------------------------------------------------------

class DownloadFilesTest : public ::testing::Test {
protected:
    // Every name the tests use resolves inside the fixture's temporary folder, so freeFileName and
    // moveIntoPlace always get absolute paths there.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as "<missing>", so an absent file never passes as one
    // with empty contents.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The listing is sorted by name, so the expected list in the replace test is compared in a
    // fixed order; hidden files are not listed.
    QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name); }

    // Each test gets its own fresh, empty folder, deleted with the fixture.
    QTemporaryDir dir;
};

// One naming case: the files created first, the name asked of freeFileName, and the name it must
// return; the names are UTF-8 literals.
struct FreeNameCase {
    QStringList taken;
    const char* wanted;
    const char* expected;
};

class FreeFileNameTest : public DownloadFilesTest, public ::testing::WithParamInterface<FreeNameCase> {};

TEST_P(FreeFileNameTest, TakesTheFirstNameNoFileHas) {
    for (const QString& name : GetParam().taken) {
        write(name, "x");
    }
    EXPECT_EQ(freeFileName(path(QString::fromUtf8(GetParam().wanted))),
              path(QString::fromUtf8(GetParam().expected)));
}

// The cases show the rule: the number goes in as " (n)" before the extension, counting up from 1
// past each number already taken. "报告.tar.gz" keeps ".tar.gz" whole, while "v1.2.txt" keeps only
// ".txt". A name with no extension, or with only a leading dot, gets the number at its end.
INSTANTIATE_TEST_SUITE_P(Names, FreeFileNameTest,
                         ::testing::Values(FreeNameCase{{}, "a.zip", "a.zip"},
                                           FreeNameCase{{"a.zip"}, "a.zip", "a (1).zip"},
                                           FreeNameCase{{"a.zip", "a (1).zip"}, "a.zip", "a (2).zip"},
                                           FreeNameCase{{"报告.tar.gz"}, "报告.tar.gz", "报告 (1).tar.gz"},
                                           FreeNameCase{{"v1.2.txt"}, "v1.2.txt", "v1.2 (1).txt"},
                                           FreeNameCase{{"README"}, "README", "README (1)"},
                                           FreeNameCase{{".profile"}, ".profile", ".profile (1)"}));

// QFile::link makes a.zip a symbolic link to a file that does not exist; the link still occupies
// the name, so the free name is the next one.
TEST_F(DownloadFilesTest, ADanglingLinkTakesItsName) {
    ASSERT_TRUE(QFile::link(path("nowhere"), path("a.zip")));
    EXPECT_EQ(freeFileName(path("a.zip")), path("a (1).zip"));
}

// An unrelated a.zip.part already exists, so the partial path must be a name no file has yet
// rather than the final name plus a fixed suffix; it must also stay in the download's folder.
TEST_F(DownloadFilesTest, ThePartialFileIsNeverTheFinalOneNorAnExistingFile) {
    write("a.zip", "old");
    write("a.zip.part", "someone else's");
    const QString partial = partialPathFor(path("a.zip"));
    EXPECT_NE(partial, path("a.zip"));
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_EQ(QFileInfo(partial).absolutePath(), dir.path());
}

// With replacement refused, the finished file goes to the first free name and the old file keeps
// its bytes.
TEST_F(DownloadFilesTest, AFinishedFileNeverReplacesAnotherUnlessAgreed) {
    write("a.zip", "old");
    write("a.zip.part", "new");
    const PlacedFile kept = moveIntoPlace(path("a.zip.part"), path("a.zip"), false);
    EXPECT_EQ(kept.path, path("a (1).zip"));
    EXPECT_EQ(read("a.zip"), "old");
    EXPECT_EQ(read("a (1).zip"), "new");

    write("b.part", "newer");
    // With replacement agreed, a.zip is overwritten; the listing afterwards shows that both
    // partial files were consumed by the moves.
    const PlacedFile replaced = moveIntoPlace(path("b.part"), path("a.zip"), true);
    EXPECT_EQ(replaced.path, path("a.zip"));
    EXPECT_EQ(read("a.zip"), "newer");
    EXPECT_EQ(names(), QStringList({"a (1).zip", "a.zip"}));
}

// The target folder does not exist, so the move fails: an empty path marks the failure, the reason
// is filled in, and the received data stays in the partial file.
TEST_F(DownloadFilesTest, AMoveThatCannotHappenSaysWhyAndKeepsThePartialFile) {
    write("a.part", "data");
    const PlacedFile placed = moveIntoPlace(path("a.part"), path("no-such-folder/a.zip"), false);
    EXPECT_TRUE(placed.path.isEmpty());
    EXPECT_FALSE(placed.reason.isEmpty());
    EXPECT_EQ(read("a.part"), "data");
}

// ---- Download record ------------------------------------------------------------------------------------

TEST(DownloadRecord, EveryStateAndTextComesBackAsWritten) {
    using State = RecordedDownload::State;
    // The entries cover all four states, non-ASCII paths and reason, a URL with query characters,
    // an empty partial path, a total of -1, and a total of 6000000000, above the 32-bit range.
    const QList<RecordedDownload> written = {
        {"http://a.example/f.zip?x=1&y=2",
         "/home/u/下载/报告.zip",
         "/home/u/下载/报告.zip.part",
         State::Running,
         {},
         65536,
         262144},
        {"http://a.example/g", "/tmp/g", {}, State::Completed, {}, 10, 10},
        {"http://a.example/h", "/tmp/h", "/tmp/h.part", State::Cancelled, {}, 0, -1},
        {"http://a.example/i", "/tmp/i", "/tmp/i.part", State::Failed, QStringLiteral("网络错误"), 5,
         6000000000},
    };
    // Round trip: what writeDownloadRecord produces must parse back entry for entry, in the same
    // order.
    const QList<RecordedDownload> read = readDownloadRecord(writeDownloadRecord(written));
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i].url, written[i].url) << i;
        EXPECT_EQ(read[i].path, written[i].path) << i;
        EXPECT_EQ(read[i].partialPath, written[i].partialPath) << i;
        EXPECT_EQ(read[i].state, written[i].state) << i;
        EXPECT_EQ(read[i].reason, written[i].reason) << i;
        EXPECT_EQ(read[i].received, written[i].received) << i;
        EXPECT_EQ(read[i].total, written[i].total) << i;
    }
}

// Empty bytes, text that is not JSON, a JSON array instead of an object, an entry with no path,
// and an entry with an unknown state each read as no downloads.
TEST(DownloadRecord, WhatIsNoRecordHoldsNoDownloads) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("garbage"), QByteArray("[1,2]"),
                                    QByteArray(R"({"downloads":[{"url":"x"}]})"),
                                    QByteArray(R"({"downloads":[{"path":"/tmp/a","state":"exploded"}]})")}) {
        EXPECT_TRUE(readDownloadRecord(bytes).isEmpty()) << bytes.toStdString();
    }
}

// ---- Download speed -------------------------------------------------------------------------------------

TEST(DownloadSpeed, TellsTheRecentSpeedAndTheTimeLeft) {
    // Times are milliseconds passed in by the caller; update takes the time and the bytes received
    // so far, text takes the time and the total, with -1 meaning the total is unknown.
    DownloadSpeed speed;
    EXPECT_EQ(speed.text(0, 1000), QString());  // never started: a download of an earlier run
    speed.start(10'000);
    speed.update(10'200, 100 * 1024);
    EXPECT_EQ(speed.text(10'200, 1024 * 1024), QString()) << "no figure within the first half second";
    // 100 KB a second, 1 MB in all: 9 seconds left at 400 KB.
    speed.update(11'000, 100 * 1024);
    // Each second adds another 100 KB, so at 14 000 the count is 400 KB.
    for (int second = 2; second <= 4; ++second) {
        speed.update(10'000 + second * 1000, second * 100 * 1024);
    }
    EXPECT_EQ(speed.bytesPerSecond(14'000), 100 * 1024);
    // The text starts with a full-width comma so it can follow the download's state text; 1024 −
    // 400 = 624 KB left at 100 KB a second is 6.24 s, shown as 0:07, so the seconds round up.
    EXPECT_EQ(speed.text(14'000, 1024 * 1024), QStringLiteral("，100 KB/秒，剩余约 0:07"));
    // Bytes arrived within the last second, so the download is not stalled.
    EXPECT_FALSE(speed.stalled(14'000));
    // Size unknown: no time left.
    EXPECT_EQ(speed.text(14'000, -1), QStringLiteral("，100 KB/秒"));
}

TEST(DownloadSpeed, ADownloadThatStopsReceivingSaysSoAsTimePasses) {
    DownloadSpeed speed;
    speed.start(0);
    for (int second = 1; second <= 10; ++second) {
        speed.update(second * 1000, second * 2 * 1024 * 1024);
    }
    // 100 − 20 = 80 MB left at 2 MB a second is 40 s, shown as 0:40.
    EXPECT_EQ(speed.text(10'000, 100 * 1024 * 1024), QStringLiteral("，2.0 MB/秒，剩余约 0:40"));
    // Nothing more arrives; only time passes (the timer's ticks).
    speed.update(12'000, 20 * 1024 * 1024);
    EXPECT_FALSE(speed.stalled(12'000));
    EXPECT_LT(*speed.bytesPerSecond(12'000), 2 * 1024 * 1024);
    // Three seconds without a byte marks the download stalled; the text then shows 0 KB and, when
    // the total is known, says the time left is unknown.
    speed.update(13'000, 20 * 1024 * 1024);
    EXPECT_TRUE(speed.stalled(13'000));
    EXPECT_EQ(speed.text(13'000, 100 * 1024 * 1024), QStringLiteral("，0 KB/秒，已停止接收，剩余时间未知"));
    EXPECT_EQ(speed.text(13'000, -1), QStringLiteral("，0 KB/秒，已停止接收"));
    speed.update(16'000, 20 * 1024 * 1024);
    // After six seconds without a byte, the speed itself is zero.
    EXPECT_EQ(speed.bytesPerSecond(16'000), 0);

    // Bytes again: the speed is that of the last seconds, not the average since the start.
    speed.update(17'000, 21 * 1024 * 1024);
    speed.update(18'000, 22 * 1024 * 1024);
    EXPECT_FALSE(speed.stalled(18'000));
    // Between 13 000 and 18 000 the count goes from 20 MB to 22 MB, which is 2 MB over five
    // seconds; the average since the start would instead be 22 MB over 18 s.
    EXPECT_EQ(speed.bytesPerSecond(18'000), 2 * 1024 * 1024 / 5);
}

}  // namespace
}  // namespace qg::downloads
