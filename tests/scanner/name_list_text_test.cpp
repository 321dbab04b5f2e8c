// The name list's text: lines, edits, and the GBK name-list files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/gbk_text.h"
#include "file_size_limit.h"
#include "scanner/name_list_file.h"
#include "scanner/name_list_text.h"

namespace {

using qg::scanner::NameListText;
using qg::scanner::TextPosition;

// Each line is converted with toString() so the whole text can be compared as a QStringList.
QStringList linesOf(const NameListText& text) {
    QStringList lines;
    for (qsizetype i = 0; i < text.lineCount(); ++i) {
        lines.append(text.line(i).toString());
    }
    return lines;
}

struct LinesCase {
    const char* name;
    QString input;
    QStringList lines;
    QString text;  // the name list's text afterwards
};

class NameListLinesTest : public ::testing::TestWithParam<LinesCase> {};

// CR, LF and CRLF each end a line, and text() rejoins with CRLF. A trailing break yields an empty
// last line, and empty input is one empty line.
TEST_P(NameListLinesTest, SplitsIntoLinesAndJoinsWithCrLf) {
    NameListText text;
    text.setText(GetParam().input);
    EXPECT_EQ(linesOf(text), GetParam().lines);
    EXPECT_EQ(text.text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameListLinesTest,
    ::testing::Values(LinesCase{"Empty", "", {""}, ""},
                      LinesCase{
                          "CrLfList", "abc\r\n\r\ndef\r\n", {"abc", "", "def", ""}, "abc\r\n\r\ndef\r\n"},
                      LinesCase{"LastLineWithoutBreak", "a\r\nb", {"a", "b"}, "a\r\nb"},
                      LinesCase{"LineFeedsAndLoneCr", "a\nb\rc\r\n", {"a", "b", "c", ""}, "a\r\nb\r\nc\r\n"},
                      LinesCase{"OnlyABreak", "\r\n", {"", ""}, "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NameListTextTest, InsertAndRemoveKeepLinesInStep) {
    NameListText text;
    text.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    // Inserting "X\r\nY" at {1, 1} splits "two" into "tX" and "Ywo"; the result is the position
    // just after the inserted text.
    EXPECT_EQ(text.insert({1, 1}, QStringLiteral("X\r\nY")), (TextPosition{2, 1}));
    EXPECT_EQ(linesOf(text), (QStringList{"one", "tX", "Ywo", "three"}));
    // The range runs from after "on" to after "Y", so "e", "tX" and "Y" go and "on" joins "wo".
    // textBetween joins lines with "\n".
    text.remove({0, 2}, {2, 1});
    EXPECT_EQ(linesOf(text), (QStringList{"onwo", "three"}));
    EXPECT_EQ(text.textBetween({0, 2}, {1, 2}), QStringLiteral("wo\nth"));
    text.append(QStringLiteral("\r\nfour\r\n"));
    EXPECT_EQ(text.text(), QStringLiteral("onwo\r\nthree\r\nfour\r\n"));
    EXPECT_EQ(text.endPosition(), (TextPosition{3, 0}));
    EXPECT_EQ(text.longestLine(), 1);
    // Positions beyond the text are taken as the nearest valid one.
    EXPECT_EQ(text.clamp({9, 9}), (TextPosition{3, 0}));
    EXPECT_EQ(text.clamp({0, 99}), (TextPosition{0, 4}));
}

// The remove runs from {1, 1} back to {0, 1}, taking "b\nc" out of "ab\ncd" and leaving "ad".
TEST(NameListTextTest, RemovingBackwardsIsTheSameAsForwards) {
    NameListText text;
    text.setText(QStringLiteral("ab\ncd"));
    text.remove({1, 1}, {0, 1});
    EXPECT_EQ(text.text(), QStringLiteral("ad"));
}

class NameListFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // An unreadable file yields a marker, not empty bytes, so it cannot pass a check that expects
    // an empty file.
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QTemporaryDir dir_;
};

// The file must hold exactly toGbk's bytes, with nothing added, and reading it must give back the
// same text.
TEST_F(NameListFileTest, WritesGbkBytesAndReadsThemBack) {
    const QString text = QStringLiteral("abc\r\n中文域名\r\n€x\r\n");
    ASSERT_TRUE(qg::scanner::writeNameListFile(path("list.txt"), text));
    const QByteArray bytes = bytesOf(path("list.txt"));
    EXPECT_EQ(bytes, qg::text::toGbk(text));
    EXPECT_TRUE(bytes.startsWith("abc\r\n\xD6\xD0\xCE\xC4"));  // 中文 in GBK
    EXPECT_EQ(qg::scanner::readNameListFile(path("list.txt")), text);
}

// An empty file reads back as an empty string with a value, while a missing file gives no value.
// Writing into a folder that does not exist returns false.
TEST_F(NameListFileTest, EmptyTextGivesAnEmptyFileAndMissingFileGivesNothing) {
    ASSERT_TRUE(qg::scanner::writeNameListFile(path("empty.txt"), QString()));
    EXPECT_EQ(bytesOf(path("empty.txt")), QByteArray());
    EXPECT_EQ(qg::scanner::readNameListFile(path("empty.txt")), QString());
    EXPECT_FALSE(qg::scanner::readNameListFile(path("missing.txt")).has_value());
    EXPECT_FALSE(qg::scanner::writeNameListFile(path("no/such/folder/x.txt"), QStringLiteral("a")));
}

// The 4-byte limit is in force only inside the block, so both writes there must fail while the
// earlier write succeeded.
TEST_F(NameListFileTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    const QByteArray old("old\r\nlist\r\n");
    ASSERT_TRUE(qg::scanner::writeNameListFile(path("list.txt"), QString::fromLatin1(old)));
    bool replaced = true;
    bool created = true;
    {
        const qg::testing::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.active());
        replaced =
            qg::scanner::writeNameListFile(path("list.txt"), QStringLiteral("a longer\r\nnew list\r\n"));
        created = qg::scanner::writeNameListFile(path("new.txt"), QStringLiteral("a new list\r\n"));
    }
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(created);
    EXPECT_EQ(bytesOf(path("list.txt")), old);
    // Listing Hidden files as well means a dot-named temporary file would be caught too.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"})
        << "neither a short file nor a temporary one may stay behind";
}

}  // namespace
