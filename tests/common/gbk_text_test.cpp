/*
 * Checks the GBK text helpers: cutting a string to a byte budget without splitting a character,
 * counting its encoded bytes, converting to and from GBK bytes, trimming or removing spaces only,
 * and comparing without case. Each cut is checked both against the expected text and by its
 * gbkLength staying within the limit.
 */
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
    // A negative limit must still give empty text, whose length is 0, so the bound is taken as at
    // least 0.
    EXPECT_LE(gbkLength(cut), std::max(c.maxBytes, 0));
}

// The cut keeps a prefix. In "😀x" with 3 bytes, the four-byte emoji does not fit, so the cut ends
// there and x is dropped even though it would fit alone.
INSTANTIATE_TEST_SUITE_P(Cases, CutToGbkBytesTest,
                         ::testing::Values(CutCase{"about:blank", 10, "about:blan"},  // ASCII: one byte each
                                           CutCase{"百度一下你就知道", 10, "百度一下你"},  // two bytes each
                                           CutCase{"ab百度", 3, "ab"},  // the half of 百 is left out
                                           CutCase{"ab百度", 4, "ab百"},
                                           CutCase{"😀x", 3, ""},  // GB18030 four-byte sequence
                                           CutCase{"😀x", 5, "😀x"}, CutCase{"short", 100, "short"},
                                           CutCase{"abc", 0, ""}, CutCase{"abc", -5, ""},
                                           CutCase{"", 10, ""}));

// Page titles can hold lone surrogates; each is written as one substitute byte.
struct LoneSurrogateCutCase {
    const char* name;
    const char16_t* text;
    int maxBytes;
    const char16_t* expected;
};

// A failing case is reported by its name alone.
void PrintTo(const LoneSurrogateCutCase& c, std::ostream* os) {
    *os << c.name;
}

class LoneSurrogateCutTest : public ::testing::TestWithParam<LoneSurrogateCutCase> {};

TEST_P(LoneSurrogateCutTest, CountsEachLoneSurrogateAndStaysWithinTheLimit) {
    const LoneSurrogateCutCase& c = GetParam();
    const QString cut = cutToGbkBytes(QString::fromUtf16(c.text), c.maxBytes);
    EXPECT_EQ(cut, QString::fromUtf16(c.expected));
    // Every limit in these cases is positive, so no clamp is needed.
    EXPECT_LE(gbkLength(cut), c.maxBytes);
}

// Each lone surrogate costs one byte and a pair costs four. So pair_then_lone_high fits 4 + 1 = 5
// bytes and drops x. high_before_chinese needs 1 + 2 = 3 bytes for 百, one more than the limit of
// 2. A low surrogate followed by a high one is not a pair, so each is counted alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoneSurrogateCutTest,
    ::testing::Values(LoneSurrogateCutCase{"high_first",
                                           u"\xD800"
                                           "abc",
                                           1, u"\xD800"},
                      LoneSurrogateCutCase{"high_first_then_one_more",
                                           u"\xD800"
                                           "abc",
                                           2,
                                           u"\xD800"
                                           "a"},
                      LoneSurrogateCutCase{"high_in_the_middle",
                                           u"a\xD800"
                                           "bc",
                                           2, u"a\xD800"},
                      LoneSurrogateCutCase{"high_before_chinese",
                                           u"\xD800"
                                           "百",
                                           2, u"\xD800"},
                      LoneSurrogateCutCase{"high_last_left_out", u"ab\xD800", 2, u"ab"},
                      LoneSurrogateCutCase{"high_last_kept", u"ab\xD800", 3, u"ab\xD800"},
                      LoneSurrogateCutCase{"two_highs",
                                           u"\xD800\xDBFF"
                                           "a",
                                           2, u"\xD800\xDBFF"},
                      LoneSurrogateCutCase{"low_first",
                                           u"\xDC00"
                                           "ab",
                                           1, u"\xDC00"},
                      LoneSurrogateCutCase{"low_before_chinese",
                                           u"a\xDC00"
                                           "百",
                                           3, u"a\xDC00"},
                      LoneSurrogateCutCase{"low_then_high_are_no_pair",
                                           u"\xDC00\xD800"
                                           "a",
                                           1, u"\xDC00"},
                      LoneSurrogateCutCase{"pair_then_lone_high",
                                           u"\xD83D\xDE00\xD800"
                                           "x",
                                           5, u"\xD83D\xDE00\xD800"}),
    [](const ::testing::TestParamInfo<LoneSurrogateCutCase>& info) { return std::string(info.param.name); });

TEST(GbkTextTest, RoundTripsThroughGbkBytes) {
    const QString text = QString::fromUtf8("中文 ASCII ÄÉ 😀 ・");
    EXPECT_EQ(fromGbk(toGbk(text)), text);
    EXPECT_EQ(toGbk(QString::fromUtf8("百度")), QByteArray("\xB0\xD9\xB6\xC8"));
    // gbkLength counts 1 byte for ASCII a and 2 bytes for 百, giving 3.
    EXPECT_EQ(gbkLength(QString::fromUtf8("a百")), 3);
}

TEST(GbkTextTest, InvalidBytesBecomeReplacementCharacters) {
    const QString decoded = fromGbk(QByteArray("a\xFF", 2));
    EXPECT_TRUE(decoded.startsWith(u'a'));
    // Only the presence of U+FFFD after the a is required, not how many there are.
    EXPECT_TRUE(decoded.contains(QChar(0xFFFD)));
}

TEST(GbkTextTest, SpacesAreTrimmedOrRemovedButOtherWhitespaceStays) {
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Only U+0020 is trimmed, so tabs at either end stop the trim.
    EXPECT_EQ(trimSpaces(QStringLiteral("\ta \t")), QStringLiteral("\ta \t"));
    EXPECT_EQ(trimSpaces(QStringLiteral("    ")), QString());
    EXPECT_EQ(removeAllSpaces(QStringLiteral(" a b  c ")), QStringLiteral("abc"));
}

TEST(GbkTextTest, CaseInsensitiveComparisonsCoverEveryLetter) {
    // Case folding reaches beyond ASCII, for example É with é and Ä with ä.
    EXPECT_TRUE(equalsIgnoreCase(QString::fromUtf8("ÉCOLE Ä"), QString::fromUtf8("école ä")));
    EXPECT_FALSE(equalsIgnoreCase(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_TRUE(containsIgnoreCase(QStringLiteral("Set-Cookie: a=1"), QStringLiteral("set-cookie: ")));
    EXPECT_FALSE(containsIgnoreCase(QStringLiteral("abc"), QStringLiteral("x")));
}

}  // namespace
