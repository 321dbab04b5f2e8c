// The line rules of keyed files, table-tested on the deciphered text.
#include <gtest/gtest.h>

#include <optional>

#include "common/gbk_text.h"
#include "keyed/keyed_text.h"
#include "utf8_text.h"

namespace {

using namespace qg::keyed;

// Test texts are written in UTF-8 with "\n"; the files hold GBK with CR LF.
QByteArray gbkLines(const char* utf8) {
    // Converts the UTF-8 literal to a QString, turns each "\n" into "\r\n", then encodes to GBK.
    // No line break is added at the end, so "[A]\na=|1" becomes the bytes "[A]\r\na=|1" and the
    // unended-last-line cases keep their unended line.
    return qg::text::toGbk(QString::fromUtf8(utf8).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

using qg::testing::u8;

// Shown in failure messages with the line breaks visible.
std::string visible(const QByteArray& gbk) {
    // Decodes the GBK bytes and shows each CR LF pair as ⏎. A lone "\r" or "\n" is left as it is.
    return qg::text::fromGbk(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("⏎")).toStdString();
}

// ---- readValue -------------------------------------------------------------------------------------------

struct ReadCase {
    // Also the gtest parameter name given by the lambda of INSTANTIATE_TEST_SUITE_P, so it must be
    // unique within the suite and hold only letters, digits and underscores.
    const char* name;
    // Written with "\n" breaks; gbkLines turns them into CR LF and GBK before the text reaches the
    // code under test.
    const char* text;
    const char* section;
    const char* key;
    std::optional<const char*> expected;  // nothing: the caller's default
};

// gtest finds this overload by argument-dependent lookup and uses it to print the parameter in
// failure messages. Only the name is printed, not the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class FindValueTest : public ::testing::TestWithParam<ReadCase> {};

// findValueInText returns an empty optional when no entry applies; a caller would then use its own
// default.
TEST_P(FindValueTest, FollowsTheLineRules) {
    const ReadCase& c = GetParam();
    const std::optional<QString> value = findValueInText(gbkLines(c.text), u8(c.section), u8(c.key));
    // Presence is asserted first, so that *value below is only dereferenced when a value was
    // found. The message shows the value that was found, or "(default)".
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << (value ? value->toStdString() : "(default)");
    if (c.expected) {
        EXPECT_EQ(*value, u8(*c.expected));
    }
}

// Rules these cases fix. An entry is a line split at "=|" into exactly two pieces; the stored key
// is trimmed of spaces but not of tabs, and the value keeps its spaces. A header is a whole line
// "[name]" with no spaces around it, and its name is compared ignoring the case of ASCII letters
// only. Any line that is a bracketed name once spaces are trimmed, including "[]", ends the
// section. Only the first matching header and the first matching key count.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindValueTest,
    ::testing::Values(
        ReadCase{"Found", "[COK]\na=|1\nb=|2\n", "COK", "b", "2"},
        ReadCase{"EmptyText", "", "COK", "a", std::nullopt},
        ReadCase{"MissingSection", "[A]\na=|1\n", "COK", "a", std::nullopt},
        ReadCase{"MissingKey", "[COK]\na=|1\n", "COK", "b", std::nullopt},
        ReadCase{"EmptyValueIsAValue", "[COK]\na=|\n", "COK", "a", ""},
        ReadCase{"ValueKeptWithItsSpaces", "[COK]\na=| v 1 \n", "COK", "a", " v 1 "},
        ReadCase{"LastLineWithoutLineBreak", "[COK]\na=|1", "COK", "a", "1"},
        ReadCase{"HeaderInOtherLetterCase", "[cOk]\na=|1\n", "COK", "a", "1"},
        ReadCase{"HeaderWithSpacesIsNotFound", " [COK]\na=|1\n", "COK", "a", std::nullopt},
        ReadCase{"HeaderWithTrailingSpaceIsNotFound", "[COK] \na=|1\n", "COK", "a", std::nullopt},
        ReadCase{"SpacedHeaderEndsTheSection", "[A]\nx=|1\n  [B]  \na=|2\n", "A", "a", std::nullopt},
        ReadCase{"EmptyBracketsEndTheSection", "[A]\n[]\na=|2\n", "A", "a", std::nullopt},
        ReadCase{"EntryBeforeTheHeaderIgnored", "a=|0\n[A]\nb=|1\n", "A", "a", std::nullopt},
        ReadCase{"EntryOfTheNextSectionIgnored", "[A]\n[B]\na=|1\n", "A", "a", std::nullopt},
        ReadCase{"OnlyTheFirstMatchingHeaderCounts", "[A]\nb=|1\n[B]\n[A]\na=|2\n", "A", "a", std::nullopt},
        ReadCase{"StoredKeyIsTrimmed", "[A]\n   a  =|1\n", "A", "a", "1"},
        ReadCase{"RequestedKeyIsNotTrimmed", "[A]\na=|1\n", "A", " a", std::nullopt},
        ReadCase{"KeyCaseMatters", "[A]\nUser=|1\n", "A", "user", std::nullopt},
        ReadCase{"TabsAreNotTrimmed", "[A]\n\ta=|1\n", "A", "a", std::nullopt},
        ReadCase{"FirstOfTwoEqualKeys", "[A]\na=|1\na=|2\n", "A", "a", "1"},
        ReadCase{"ValueWithSeparatorNeverMatches", "[A]\na=|x=|y\n", "A", "a", std::nullopt},
        ReadCase{"LaterLineAfterAThreePieceLine", "[A]\na=|x=|y\na=|2\n", "A", "a", "2"},
        ReadCase{"SeparatorAtTheEndMakesThreePieces", "[A]\na=|1=|\n", "A", "a", std::nullopt},
        ReadCase{"LinesWithoutSeparatorIgnored", "[A]\na=1\n; a=|0 is not here\na|=2\na=|3\n", "A", "a", "3"},
        ReadCase{"ChineseSectionKeyAndValue", "[设置]\n数据库位置=|\\Data\\Favorites.mdb\n", "设置",
                 "数据库位置", "\\Data\\Favorites.mdb"},
        // 癩 is B0 5D in GBK: its second byte is "]", yet the line is no header.
        ReadCase{"SecondByteBracketIsNoHeader", "[A]\na=|1\n[癩\nb=|2\n", "A", "b", "2"},
        // 癆 (B0 41) and 癮 (B0 61) differ in one byte only by ASCII letter case; they are different names.
        ReadCase{"OnlyAsciiLettersIgnoreCase", "[癆]\na=|1\n", "癮", "a", std::nullopt},
        ReadCase{"FullWidthLettersKeepTheirCase", "[ＣＯＫ]\na=|1\n", "ｃｏｋ", "a", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- listKeys --------------------------------------------------------------------------------------------

struct ListCase {
    const char* name;
    const char* text;
    const char* section;
    // Keys in the order the file holds them. An empty vector means the section has no keys or is
    // not found.
    std::vector<const char*> expected;
};

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class ListKeysTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListKeysTest, ListsTheSectionsKeysInOrder) {
    const ListCase& c = GetParam();
    // The C strings are converted to a QStringList so that the order-sensitive QStringList
    // comparison below can be used.
    QStringList expected;
    for (const char* key : c.expected) {
        expected.append(u8(key));
    }
    EXPECT_EQ(listKeysInText(gbkLines(c.text), u8(c.section)), expected);
}

// Listing differs from reading: the piece before the first "=|" is listed even when the line has
// more separators, and it is trimmed, so " =|1" lists an empty key. Duplicates are kept in order.
// Lines without a separator and blank lines are skipped. The section ends at any bracketed line,
// spaced or not. Section names ignore letter case, so "b" finds "[B]".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListKeysTest,
    ::testing::Values(
        ListCase{"InFileOrder", "[COK]\nzed=|1\nann=|2\nbob=|3\n", "COK", {"zed", "ann", "bob"}},
        ListCase{"MissingSection", "[A]\na=|1\n", "COK", {}}, ListCase{"HeaderOnly", "[COK]\n", "COK", {}},
        ListCase{"BothOfTwoEqualKeys", "[A]\na=|1\na=|2\n", "A", {"a", "a"}},
        ListCase{"KeysTrimmed", "[A]\n  a b  =|1\n", "A", {"a b"}},
        ListCase{"ValueWithSeparatorListed", "[A]\na=|x=|y\n", "A", {"a"}},
        ListCase{"KeyWithSeparatorListedByItsFirstPart", "[A]\nx=|y=|1\n", "A", {"x"}},
        ListCase{"EmptyKeyListed", "[A]\n =|1\n", "A", {""}},
        ListCase{"OtherLinesSkipped", "[A]\nplain\na=|1\n\nb=|2\n", "A", {"a", "b"}},
        ListCase{"EndsAtAnyHeader", "[A]\na=|1\n [B]\nb=|2\n[A]\nc=|3\n", "A", {"a"}},
        ListCase{"LastSection", "[A]\na=|1\n[B]\nb=|2\nc=|3", "b", {"b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- writeValue ------------------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    // The expected return value. In every refused case the text afterwards equals the text before,
    // byte for byte.
    bool written;
    // The whole expected text after the call, converted by gbkLines like the input.
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteValueTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteValueTest, ChangesOnlyTheLineItConcerns) {
    const WriteCase& c = GetParam();
    // writeValueInText edits this buffer in place, so it is compared afterwards.
    QByteArray text = gbkLines(c.before);
    EXPECT_EQ(writeValueInText(text, u8(c.section), u8(c.key), u8(c.value)), c.written);
    // Compares all bytes, not just the changed line. visible() shows the resulting text with its
    // breaks on failure.
    EXPECT_EQ(text, gbkLines(c.after)) << visible(text);
}

// Rules these cases fix. The first matching entry has only its value replaced and keeps its key's
// spaces, but a line with more than one separator is rewritten whole as key=|value. A new key goes
// before the line that ends its section, or at the end of the text. A missing section is appended
// as a header followed by the entry. An unended last line gets CR LF before anything is appended
// after it. A write is refused for a blank section, key or value, for any CR or LF in them, and
// for an entry that would read back as a header.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteValueTest,
    ::testing::Values(
        WriteCase{"EmptyTextGetsHeaderAndEntry", "", "COK", "user", "a=1;b=2", true,
                  "[COK]\nuser=|a=1;b=2\n"},
        WriteCase{"ExistingKeyReplacedInPlace", "[A]\na=|1\nb=|2\nc=|3\n", "A", "b", "X", true,
                  "[A]\na=|1\nb=|X\nc=|3\n"},
        WriteCase{"ReplacedKeyKeepsItsSpaces", "[A]\n  b  =|2\n", "A", "b", "X", true, "[A]\n  b  =|X\n"},
        WriteCase{"NewKeyGoesBeforeTheNextHeader", "[A]\na=|1\n[B]\nb=|2\n", "A", "n", "v", true,
                  "[A]\na=|1\nn=|v\n[B]\nb=|2\n"},
        WriteCase{"NewKeyInTheLastSectionGoesToTheEnd", "[A]\na=|1\n[B]\nb=|2\n", "B", "n", "v", true,
                  "[A]\na=|1\n[B]\nb=|2\nn=|v\n"},
        WriteCase{"SectionWithOnlyItsHeader", "[A]\n[B]\n", "A", "n", "v", true, "[A]\nn=|v\n[B]\n"},
        WriteCase{"LastSectionWithOnlyItsHeader", "[A]\n", "A", "n", "v", true, "[A]\nn=|v\n"},
        WriteCase{"MissingSectionAppended", "[A]\na=|1\n", "B", "n", "v", true, "[A]\na=|1\n[B]\nn=|v\n"},
        WriteCase{"UnendedLastLineIsEndedFirst", "[A]\na=|1", "A", "n", "v", true, "[A]\na=|1\nn=|v\n"},
        WriteCase{"UnendedLastLineBeforeNewSection", "[A]\na=|1", "B", "n", "v", true,
                  "[A]\na=|1\n[B]\nn=|v\n"},
        WriteCase{"UnendedLastLineReplaced", "[A]\na=|1", "A", "a", "2", true, "[A]\na=|2\n"},
        WriteCase{"HeaderInOtherLetterCaseFound", "[cok]\na=|1\n", "COK", "a", "X", true, "[cok]\na=|X\n"},
        WriteCase{"SpacedHeaderNotFoundSoSectionAppended", " [COK]\na=|1\n", "COK", "a", "X", true,
                  " [COK]\na=|1\n[COK]\na=|X\n"},
        WriteCase{"SpacedHeaderEndsThePrecedingSection", "[A]\na=|1\n [B] \nb=|2\n", "A", "b", "v", true,
                  "[A]\na=|1\nb=|v\n [B] \nb=|2\n"},
        WriteCase{"KeyInOtherCaseIsANewKey", "[A]\nUser=|1\n", "A", "user", "2", true,
                  "[A]\nUser=|1\nuser=|2\n"},
        WriteCase{"FirstOfTwoEqualKeysReplaced", "[A]\na=|1\na=|2\n", "A", "a", "X", true,
                  "[A]\na=|X\na=|2\n"},
        WriteCase{"LineWithTwoSeparatorsReplacedWhole", "[A]\na=|x=|y\n", "A", "a", "v", true, "[A]\na=|v\n"},
        WriteCase{"KeyOfAnotherSectionUntouched", "[A]\n[B]\na=|1\n", "A", "a", "v", true,
                  "[A]\na=|v\n[B]\na=|1\n"},
        WriteCase{"EntryBeforeTheFirstHeaderUntouched", "a=|1\n[A]\n", "A", "a", "v", true,
                  "a=|1\n[A]\na=|v\n"},
        WriteCase{"OnlyTheFirstMatchingHeaderCounts", "[A]\n[B]\n[A]\na=|1\n", "A", "a", "v", true,
                  "[A]\na=|v\n[B]\n[A]\na=|1\n"},
        WriteCase{"ValueWithSeparatorWritten", "[A]\n", "A", "a", "x=|y", true, "[A]\na=|x=|y\n"},
        WriteCase{"KeyWithSeparatorWritten", "[A]\n", "A", "x=|y", "1", true, "[A]\nx=|y=|1\n"},
        WriteCase{"RequestedKeyWrittenAsGiven", "[A]\n", "A", " a", "1", true, "[A]\n a=|1\n"},
        WriteCase{"ChineseTextInGbk", "", "设置", "数据库位置", "\\Data\\Favorites.mdb", true,
                  "[设置]\n数据库位置=|\\Data\\Favorites.mdb\n"},
        WriteCase{"SecondByteBracketIsNoHeader", "[A]\n[癩\n", "A", "n", "v", true, "[A]\n[癩\nn=|v\n"},
        WriteCase{"BlankValueRefused", "[A]\na=|1\n", "A", "a", "  ", false, "[A]\na=|1\n"},
        WriteCase{"EmptyValueRefused", "[A]\na=|1\n", "A", "a", "", false, "[A]\na=|1\n"},
        WriteCase{"BlankKeyRefused", "[A]\n", "A", " ", "1", false, "[A]\n"},
        WriteCase{"BlankSectionRefused", "", "  ", "a", "1", false, ""},
        // A line break in a value would add lines of its own, e.g. a forged account entry.
        WriteCase{"ValueWithLineBreakRefused", "[A]\n", "A", "a", "1\r\n[B]\r\nb=|2", false, "[A]\n"},
        WriteCase{"KeyWithLineFeedRefused", "[A]\n", "A", "a\nb", "1", false, "[A]\n"},
        WriteCase{"SectionWithCarriageReturnRefused", "", "A\rB", "a", "1", false, ""},
        // "[x=|y]" would read back as a header and hide every entry after it.
        WriteCase{"EntryThatReadsAsAHeaderRefused", "[A]\nb=|2\n", "A", "[x", "y]", false, "[A]\nb=|2\n"},
        WriteCase{"BracketsBehindSpacesRefused", "[A]\n", "A", "  [x", "y]  ", false, "[A]\n"},
        WriteCase{"BracketsAloneRefused", "[A]\n", "A", "[", "]", false, "[A]\n"},
        WriteCase{"ReplacementThatReadsAsAHeaderRefused", "[A]\n [x =|1\nb=|2\n", "A", "[x", "]", false,
                  "[A]\n [x =|1\nb=|2\n"},
        WriteCase{"KeyInBracketsWritten", "[A]\n", "A", "[x]", "1", true, "[A]\n[x]=|1\n"},
        WriteCase{"ValueInBracketsWritten", "[A]\n", "A", "x", "[1]", true, "[A]\nx=|[1]\n"},
        WriteCase{"OpeningBracketAloneWritten", "[A]\n", "A", "[x", "1", true, "[A]\n[x=|1\n"},
        // 癩 ends in the byte "]" in GBK, yet the line does not read as a header.
        WriteCase{"ValueEndingInTheBracketByteWritten", "[A]\n", "A", "[x", "癩", true, "[A]\n[x=|癩\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- deleteKey -------------------------------------------------------------------------------------------

struct DeleteCase {
    // As for the other tables, this is the gtest parameter name and must be a valid, unique
    // identifier.
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    // The expected return value. When it is false the text must come back unchanged.
    bool deleted;
    const char* after;
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class DeleteKeyTest : public ::testing::TestWithParam<DeleteCase> {};

// The line is removed together with its own CR LF. For an unended last line, only the break before
// it remains, as in UnendedLastLine.
TEST_P(DeleteKeyTest, RemovesOneLineWithItsLineBreak) {
    const DeleteCase& c = GetParam();
    QByteArray text = gbkLines(c.before);
    // deleteKeyInText edits the buffer in place and reports whether it removed a line.
    EXPECT_EQ(deleteKeyInText(text, u8(c.section), u8(c.key)), c.deleted);
    EXPECT_EQ(text, gbkLines(c.after)) << visible(text);
}

// The line is found with the same rules as reading: a trimmed stored key, an exact key case, a
// header that ignores letter case, the first match only, and a section that ends at any bracketed
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteKeyTest,
    ::testing::Values(
        DeleteCase{"MiddleLine", "[A]\na=|1\nb=|2\nc=|3\n", "A", "b", true, "[A]\na=|1\nc=|3\n"},
        DeleteCase{"OnlyEntryLeavesTheHeader", "[A]\na=|1\n[B]\n", "A", "a", true, "[A]\n[B]\n"},
        DeleteCase{"UnendedLastLine", "[A]\nb=|2\na=|1", "A", "a", true, "[A]\nb=|2\n"},
        DeleteCase{"StoredKeyIsTrimmed", "[A]\n  a =|1\n", "A", "a", true, "[A]\n"},
        DeleteCase{"FirstOfTwoEqualKeys", "[A]\na=|1\na=|2\n", "A", "a", true, "[A]\na=|2\n"},
        DeleteCase{"LineWithTwoSeparators", "[A]\na=|x=|y\n", "A", "a", true, "[A]\n"},
        DeleteCase{"HeaderInOtherLetterCase", "[cok]\na=|1\n", "COK", "a", true, "[cok]\n"},
        DeleteCase{"ChineseKey", "[设置]\n数据库位置=|\\x\n", "设置", "数据库位置", true, "[设置]\n"},
        DeleteCase{"MissingKey", "[A]\na=|1\n", "A", "b", false, "[A]\na=|1\n"},
        DeleteCase{"KeyCaseMatters", "[A]\nUser=|1\n", "A", "user", false, "[A]\nUser=|1\n"},
        DeleteCase{"MissingSection", "[A]\na=|1\n", "B", "a", false, "[A]\na=|1\n"},
        DeleteCase{"EmptyText", "", "A", "a", false, ""},
        DeleteCase{"KeyOfTheNextSectionKept", "[A]\n[B]\na=|1\n", "A", "a", false, "[A]\n[B]\na=|1\n"},
        DeleteCase{"SpacedHeaderEndsTheSection", "[A]\n [B]\na=|1\n", "A", "a", false, "[A]\n [B]\na=|1\n"},
        DeleteCase{"EntryBeforeTheFirstHeaderKept", "a=|1\n[A]\n", "A", "a", false, "a=|1\n[A]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sequences -------------------------------------------------------------------------------------------

TEST(KeyedTextTest, EntryWrittenAfterDeletingTheOnlyOneIsFoundAgain) {
    // Section A holds a single entry, so deleting it leaves "[A]" directly followed by "[B]". The
    // new key must then go between the two headers, not after "[B]".
    QByteArray text = gbkLines("[A]\nold=|1\n[B]\nb=|2\n");
    ASSERT_TRUE(deleteKeyInText(text, u8("A"), u8("old")));
    ASSERT_TRUE(writeValueInText(text, u8("A"), u8("new"), u8("3")));
    EXPECT_EQ(text, gbkLines("[A]\nnew=|3\n[B]\nb=|2\n"));
    // The optional<QString> result compares equal to a QString only when it holds that value.
    EXPECT_EQ(findValueInText(text, u8("A"), u8("new")), u8("3"));
    // A deleted key must leave nothing behind for listing either.
    EXPECT_EQ(listKeysInText(text, u8("A")), QStringList{u8("new")});
}

// After the delete, "ann" no longer exists, so the write takes the path for a new key and places
// it after "bob", at the end of the section.
TEST(KeyedTextTest, SavingAnAccountAgainMovesItToTheEndOfTheSection) {
    // How the account toolbar saves: delete the user's entry, then write it anew.
    QByteArray text = gbkLines("[COK]\nann=|s=1\nbob=|s=2\n");
    ASSERT_TRUE(deleteKeyInText(text, u8("COK"), u8("ann")));
    ASSERT_TRUE(writeValueInText(text, u8("COK"), u8("ann"), u8("s=3")));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(listKeysInText(text, u8("COK")), (QStringList{u8("bob"), u8("ann")}));
    EXPECT_EQ(findValueInText(text, u8("COK"), u8("ann")), u8("s=3"));
}

TEST(KeyedTextTest, AnAcceptedEntryIsFoundAgainAndHidesNothing) {
    // An entry line that read back as a header would end the section and hide the entries after it.
    for (const char* key : {"[x", "[", "[y", "[x]", "x"}) {
        for (const char* value : {"y]", "]", "y] ", "1", "[1]"}) {
            // The text already holds "[x=|0", so a write with key "[x" replaces that line in
            // place. A write with any other key is inserted before "b=|2".
            QByteArray text = gbkLines("[A]\n[x=|0\nb=|2\n");
            // Refused combinations are skipped. Only the accepted ones are checked for reading
            // back correctly.
            if (!writeValueInText(text, u8("A"), u8(key), u8(value))) {
                continue;
            }
            EXPECT_EQ(findValueInText(text, u8("A"), u8(key)), u8(value)) << visible(text);
            // The entry "b" after the written line must still be found; a header-like line would
            // have ended section A before it.
            EXPECT_EQ(findValueInText(text, u8("A"), u8("b")), u8("2")) << visible(text);
        }
    }
}

TEST(KeyedTextTest, BytesOutsideTheChangedLineStayIdentical) {
    // Lone line feeds, tabs, trailing spaces and bytes that form no GBK character all survive an edit.
    const QByteArray head("odd \xFF\x80 bytes\n\t tab  \r\n[A]\r\n; note \x81\r\n\tx=|keep\r\n");
    // "[B] " has a trailing space yet still ends section A. The text also holds an empty line, a
    // line of spaces and an unended last line.
    const QByteArray tail("[B] \r\nb=|\xFF\r\n\r\n  \r\nlast");
    QByteArray text = head + "a=|1\r\n" + tail;

    // The key exists, so only its value changes and the line keeps its length.
    ASSERT_TRUE(writeValueInText(text, u8("A"), u8("a"), u8("2")));
    EXPECT_EQ(text, head + "a=|2\r\n" + tail);

    // "n" is new, so it is inserted right before the "[B] " line that ends section A, not at the
    // end of the text.
    ASSERT_TRUE(writeValueInText(text, u8("A"), u8("n"), u8("v")));
    EXPECT_EQ(text, head + "a=|2\r\n" + "n=|v\r\n" + tail);

    // Only the "a" line and its CR LF go. Everything else, including the newly written "n" line,
    // stays in place.
    ASSERT_TRUE(deleteKeyInText(text, u8("A"), u8("a")));
    EXPECT_EQ(text, head + "n=|v\r\n" + tail);
}

}  // namespace
