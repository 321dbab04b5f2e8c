// Name generation: the odometer order, the counting before generating, and the empty character set.
#include <gtest/gtest.h>

#include <QStringList>

#include "scanner/name_generator.h"

namespace {

using qg::scanner::characterSet;
using qg::scanner::countNames;
using qg::scanner::generateNames;

// tickedCharacters are captions in slot order; characterSet turns them into the set string.
// expected is the generated text, with every name followed by CRLF.
struct GenerationCase {
    const char* name;
    QStringList tickedCharacters;  // captions in slot order
    QList<int> lengths;
    QString expected;
};

class NameGenerationTest : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(NameGenerationTest, AppendsEveryNameInOdometerOrder) {
    const GenerationCase& c = GetParam();
    const QString characters = characterSet(c.tickedCharacters);
    EXPECT_EQ(generateNames(characters, c.lengths), c.expected);
    // The count made before generating agrees with what is generated.
    EXPECT_EQ(countNames(characters.size(), c.lengths), c.expected.count(QLatin1String("\r\n")));
}

// Lengths are taken in list order and only those listed: {1, 3} gives "0" then "000", with no
// length 2. The set keeps caption order ("0", "a", "-"), not sorted order. The last position
// varies fastest, and an empty set or an empty length list gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameGenerationTest,
    ::testing::Values(GenerationCase{"TwoCharactersLengthTwo", {"a", "b"}, {2}, "aa\r\nab\r\nba\r\nbb\r\n"},
                      GenerationCase{"ZeroWithLengthsOneAndThree", {"0"}, {1, 3}, "0\r\n000\r\n"},
                      GenerationCase{"SlotOrderDecidesTheSet",
                                     {"0", "a", "-"},
                                     {1, 2},
                                     "0\r\na\r\n-\r\n00\r\n0a\r\n0-\r\na0\r\naa\r\na-\r\n-0\r\n-a\r\n--\r\n"},
                      GenerationCase{"LastWheelTurnsFastest",
                                     {"x", "y"},
                                     {3},
                                     "xxx\r\nxxy\r\nxyx\r\nxyy\r\nyxx\r\nyxy\r\nyyx\r\nyyy\r\n"},
                      GenerationCase{"NoLengthTicked", {"a", "b"}, {}, ""},
                      GenerationCase{"NoCharacterTicked", {}, {1, 2, 6}, ""},
                      GenerationCase{
                          "ShorterLengthsFirst", {"1", "2"}, {1, 2}, "1\r\n2\r\n11\r\n12\r\n21\r\n22\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The count is the sum of size^length over the lengths. For 37, length 6 alone is 2,565,726,409,
// beyond a 32-bit int, hence the LL literals. A size of 0 or no lengths gives 0.
TEST(NameCountTest, SumsPowersOfTheSetSizeOverTheLengths) {
    EXPECT_EQ(countNames(37, {4}), 1'874'161);
    EXPECT_EQ(countNames(37, {1, 2, 3, 4, 5, 6}), 37LL + 1369 + 50653 + 1874161 + 69343957 + 2565726409LL);
    EXPECT_EQ(countNames(0, {1, 6}), 0);
    EXPECT_EQ(countNames(5, {}), 0);
}

// Lengths 1 to 4 over 37 characters make 37+1369+50653+1874161 = 1,926,220 names, within the cap,
// while length 5 alone is 69,343,957, above it.
TEST(NameCountTest, TheCapLetsFourCharactersOfEverythingThroughButNotFive) {
    EXPECT_LE(countNames(37, {1, 2, 3, 4}), qg::scanner::kNameGenerationCap);
    EXPECT_GT(countNames(37, {5}), qg::scanner::kNameGenerationCap);
    EXPECT_GE(qg::scanner::kNameGenerationCap, 5'000'000);
}

TEST(NameGenerationLargeTest, AllFourCharacterNamesStartAndEndRight) {
    const QString all = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-");
    const QString text = generateNames(all, {4});
    // Each four-character name plus CRLF is 6 UTF-16 units, so 1,874,161 names make 11,244,966
    // characters.
    EXPECT_EQ(text.size(), 1'874'161 * 6);
    EXPECT_TRUE(text.startsWith(QLatin1String("0000\r\n0001\r\n")));
    // '-' is the last character of the set and 'z' the one before it, so the final names are
    // "---z" then "----".
    EXPECT_TRUE(text.endsWith(QLatin1String("---z\r\n----\r\n")));
}

}  // namespace
