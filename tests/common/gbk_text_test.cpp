#include <gtest/gtest.h>

#include "common/gbk_text.h"

namespace {

using namespace qg::text;

struct CutCase {
    const char* text;
    int maxBytes;
    const char* expected;
};

class CutToGbkBytesTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutToGbkBytesTest, KeepsWholeCharactersWithinTheByteLimit) {
    const CutCase& c = GetParam();
    const QString cut = cutToGbkBytes(QString::fromUtf8(c.text), c.maxBytes);
    EXPECT_EQ(cut, QString::fromUtf8(c.expected));
    EXPECT_LE(gbkLength(cut), std::max(c.maxBytes, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutToGbkBytesTest,
    ::testing::Values(CutCase{"about:blank", 10, "about:blan"},   // ASCII: one byte each
                      CutCase{"百度一下你就知道", 10, "百度一下你"},  // two bytes each
                      CutCase{"ab百度", 3, "ab"},                  // the half of 百 is left out
                      CutCase{"ab百度", 4, "ab百"},
                      CutCase{"😀x", 3, ""},                       // GB18030 four-byte sequence
                      CutCase{"😀x", 5, "😀x"},
                      CutCase{"short", 100, "short"},
                      CutCase{"abc", 0, ""},
                      CutCase{"abc", -5, ""},
                      CutCase{"", 10, ""}));

TEST(GbkTextTest, RoundTripsThroughGbkBytes) {
    const QString text = QString::fromUtf8("中文 ASCII ÄÉ 😀 ・");
    EXPECT_EQ(fromGbk(toGbk(text)), text);
    EXPECT_EQ(toGbk(QString::fromUtf8("百度")), QByteArray("\xB0\xD9\xB6\xC8"));
    EXPECT_EQ(gbkLength(QString::fromUtf8("a百")), 3);
}

TEST(GbkTextTest, InvalidBytesBecomeReplacementCharacters) {
    const QString decoded = fromGbk(QByteArray("a\xFF", 2));
    EXPECT_TRUE(decoded.startsWith(u'a'));
    EXPECT_TRUE(decoded.contains(QChar(0xFFFD)));
}

TEST(GbkTextTest, SpacesAreTrimmedOrRemovedButOtherWhitespaceStays) {
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(trimSpaces(QStringLiteral("\ta \t")), QStringLiteral("\ta \t"));
    EXPECT_EQ(trimSpaces(QStringLiteral("    ")), QString());
    EXPECT_EQ(removeAllSpaces(QStringLiteral(" a b  c ")), QStringLiteral("abc"));
}

TEST(GbkTextTest, CaseInsensitiveComparisonsCoverEveryLetter) {
    EXPECT_TRUE(equalsIgnoreCase(QString::fromUtf8("ÉCOLE Ä"), QString::fromUtf8("école ä")));
    EXPECT_FALSE(equalsIgnoreCase(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_TRUE(containsIgnoreCase(QStringLiteral("Set-Cookie: a=1"), QStringLiteral("set-cookie: ")));
    EXPECT_FALSE(containsIgnoreCase(QStringLiteral("abc"), QStringLiteral("x")));
}

}  // namespace
