/*
 * Drives RegexWrapper through Create, Execute, the match readers and Replace. Create compiles a
 * pattern with ignore-case, multiline and global flags. Execute records every match, or only the
 * first when global is off, and MatchValue/SubMatchValue read them back by 1-based match and group
 * index. A failed Create, runaway backtracking or an out-of-range index all give empty text or 0,
 * and LastSearchExhausted tells whether the last Execute or Replace gave up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "common/regex_wrapper.h"
#include "utf8_text.h"

namespace {

using qg::testing::u8;

struct Flags {
    // All three flags default to on; each helper below turns one of them off.
    bool ignoreCase = true;
    bool multiline = true;
    bool global = true;
};

// ---------------------------------------------------------------------------------------------------------
// Execute and the readers: every match with its whole text and groups.

struct ExecuteCase {
    const char* name;
    const char* pattern;
    const char* text;
    std::vector<std::vector<const char*>> matches;  // per match: the whole text, then group 1, 2, ...
    Flags flags = {};
};

void PrintTo(const ExecuteCase& c, std::ostream* os) {
    *os << c.name;
}

class ExecuteTest : public ::testing::TestWithParam<ExecuteCase> {};

TEST_P(ExecuteTest, FindsEveryMatchWithItsGroups) {
    const ExecuteCase& c = GetParam();
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create(u8(c.pattern), c.flags.ignoreCase, c.flags.multiline, c.flags.global));
    // Nothing has been matched before the first Execute.
    EXPECT_EQ(regex.MatchCount(), 0);

    const int count = regex.Execute(u8(c.text));
    EXPECT_FALSE(regex.LastSearchExhausted());
    ASSERT_EQ(count, int(c.matches.size()));
    EXPECT_EQ(regex.MatchCount(), count);
    for (int i = 1; i <= count; ++i) {
        const std::vector<const char*>& expected = c.matches[i - 1];
        EXPECT_EQ(regex.MatchValue(i), u8(expected[0])) << "match " << i;
        for (int j = 1; j < int(expected.size()); ++j)
            EXPECT_EQ(regex.SubMatchValue(i, j), u8(expected[j])) << "match " << i << " group " << j;
    }
    // The group count comes from the pattern as reported after a match, so it is the first row's
    // size minus the whole match. When nothing matched it is 0.
    EXPECT_EQ(regex.SubMatchCount(), count == 0 ? 0 : int(c.matches[0].size()) - 1);
}

Flags caseSensitive() {
    return Flags{false, true, true};
}
Flags singleLine() {
    return Flags{true, false, true};
}
Flags firstOnly() {
    return Flags{true, true, false};
}

// The lazy dot never crosses CR or LF, so the three line-break cases find nothing. With multiline
// on, ^ matches after CR, after LF and between CR and LF, and $ matches before CRLF. "a\n" gives
// empty matches at 0 and at 2. \w is ASCII only, so é splits "héllo". An empty match moves on one
// character: a* on "baa" matches at 0, at 1 and at 3. A backreference to a group not yet set
// matches empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecuteTest,
    ::testing::Values(
        // The uses of the two programs.
        ExecuteCase{"cookie_names", "([^&]+=)", "a=1&b=2", {{"a=", "a="}, {"b=", "b="}}},
        ExecuteCase{
            "cookie_group_runs_to_last_equals", "([^&]+=)", "name=val=ue", {{"name=val=", "name=val="}}},
        ExecuteCase{"lazy_group_stops_at_first_suffix", "x(.*?)y", "x1y x2y", {{"x1y", "1"}, {"x2y", "2"}}},
        ExecuteCase{"crlf_between_prefix_and_suffix", "x(.*?)y", "x1\r\ny", {}},
        ExecuteCase{"lf_between_prefix_and_suffix", "x(.*?)y", "x1\ny", {}},
        ExecuteCase{"cr_between_prefix_and_suffix", "x(.*?)y", "x1\ry", {}},
        ExecuteCase{"empty_text", "x(.*?)y", "", {}},
        ExecuteCase{"scanner_answer_cell",
                    "<td bgcolor=\"#FFFFFF\" class=\"ll\">(.*?)<.*?>(.*?)<",
                    "<tr><TD bgcolor=\"#ffffff\" class=\"LL\">abc.com</td><td><b>已注册</b></td></tr>\r\n"
                    "<tr><td bgcolor=\"#FFFFFF\" class=\"ll\">abd.cn<br>可以注册<br></td></tr>",
                    {{"<TD bgcolor=\"#ffffff\" class=\"LL\">abc.com</td><", "abc.com", ""},
                     {"<td bgcolor=\"#FFFFFF\" class=\"ll\">abd.cn<br>可以注册<", "abd.cn", "可以注册"}}},
        // Flags.
        ExecuteCase{"ignores_case_by_default", "ABC", "xabcx", {{"abc"}}},
        ExecuteCase{"ignores_case_beyond_ascii", "ÄÖ", "äö", {{"äö"}}},
        ExecuteCase{"case_sensitive", "ABC", "abc ABC", {{"ABC"}}, caseSensitive()},
        ExecuteCase{"global_off_finds_the_first", "\\d", "a1b2", {{"1"}}, firstOnly()},
        ExecuteCase{"multiline_caret_after_lf", "^b", "a\nb", {{"b"}}},
        ExecuteCase{"multiline_caret_after_cr", "^b", "a\rb", {{"b"}}},
        ExecuteCase{"single_line_caret_only_at_start", "^b", "a\nb", {}, singleLine()},
        ExecuteCase{"multiline_dollar_before_crlf", "a$", "a\r\nb", {{"a"}}},
        ExecuteCase{"multiline_caret_between_cr_and_lf", "^\\s", "a\r\nb", {{"\n"}}},
        ExecuteCase{"multiline_caret_after_final_line_break", "^", "a\n", {{""}, {""}}},
        ExecuteCase{"unicode_line_separator_is_a_line_break", "^y|x.y", "x\u2028y", {{"y"}}},
        ExecuteCase{"match_starts_between_cr_and_lf", "\\W\\w", "\r\na", {{"\na"}}},
        ExecuteCase{"lazy_dot_then_lf_after_cr", ".*?\\n", "b0\r\n1", {{"\n"}}},
        ExecuteCase{"single_line_dollar_not_before_line_break", "a$", "a\r\nb", {}, singleLine()},
        ExecuteCase{"single_line_dollar_not_before_final_lf", "b$", "a\nb\n", {}, singleLine()},
        ExecuteCase{"single_line_dollar_at_end", "b$", "a\nb", {{"b"}}, singleLine()},
        // Grammar.
        ExecuteCase{"unmatched_optional_group_is_empty", "(a)?b", "b", {{"b", ""}}},
        ExecuteCase{"nested_groups_numbered_by_open_paren", "((a)(b))", "ab", {{"ab", "ab", "a", "b"}}},
        ExecuteCase{"greedy_star", "<.*>", "<a><b>", {{"<a><b>"}}},
        ExecuteCase{"lazy_star", "<.*?>", "<a><b>", {{"<a>"}, {"<b>"}}},
        ExecuteCase{"empty_matches_advance_one_character", "a*", "baa", {{""}, {"aa"}, {""}}},
        ExecuteCase{"unicode_escape_range", "[\\u4e00-\\u9fa5]+", "abc中文def", {{"中文"}}},
        ExecuteCase{"surrogate_pair_escape", "\\uD83D\\uDE00", "x😀", {{"😀"}}},
        ExecuteCase{"hex_escape", "\\x41\\x2e", "xa.", {{"a."}}},
        ExecuteCase{"octal_escape_without_groups", "\\101", "xA", {{"A"}}, caseSensitive()},
        ExecuteCase{"space_class_holds_ideographic_space", "a\\sb", "a　b", {{"a　b"}}},
        ExecuteCase{"space_class_inside_brackets", "a[\\s]b", "a\u00a0b", {{"a\u00a0b"}}},
        ExecuteCase{"word_class_is_ascii", "\\w+", "héllo", {{"h"}, {"llo"}}},
        ExecuteCase{"unknown_letter_escape_is_the_letter", "a\\ib\\A", "aibA", {{"aibA"}}},
        ExecuteCase{"backreference", "(a)\\1", "xaa", {{"aa", "a"}}},
        ExecuteCase{"unset_backreference_matches_empty", "\\1(a)", "a", {{"a", "a"}}},
        ExecuteCase{"repeated_backreference_before_its_group", "\\1+(a)", "a", {{"a", "a"}}},
        ExecuteCase{"repeated_backreference_inside_its_group", "(a\\1+)b", "ab", {{"ab", "a"}}},
        ExecuteCase{"repeated_backreference_to_a_group_not_taken",
                    "(?:(a)|b)\\1+c",
                    "bc aac",
                    {{"bc", ""}, {"aac", "a"}}},
        ExecuteCase{"named_backreference_before_its_group", "\\k<n>+(?<n>a)", "a", {{"a", "a"}}},
        ExecuteCase{"named_backreference", "(?<n>a)\\k<n>{2}", "aaaa", {{"aaa", "a"}}},
        ExecuteCase{"empty_class_matches_nothing", "a[]", "a", {}},
        ExecuteCase{"negated_empty_class_matches_line_break", "a[^]b", "a\nb", {{"a\nb"}}},
        ExecuteCase{"bracket_inside_class", "[[]", "a[b", {{"["}}},
        ExecuteCase{"posix_looking_class_is_plain", "[:a:]", "b:a", {{":"}, {"a"}}},
        ExecuteCase{"non_space_class_inside_brackets", "[a\\S]+", "　b　", {{"b"}}},
        ExecuteCase{"negated_class_with_non_space", "[^a\\S]", "xa　y", {{"　"}}},
        ExecuteCase{"negated_class_of_non_word_and_space", "[^\\W\\s]+", "中ab 中", {{"ab"}}},
        ExecuteCase{"caret_in_class_with_non_space", "[\\S^]", "^ a", {{"^"}, {"a"}}},
        ExecuteCase{"caret_in_negated_class_with_non_space", "[^\\S^]", "^ a\t", {{" "}, {"\t"}}},
        ExecuteCase{"control_digit_in_class", "[\\c1]", "\x11\\c1", {{"\x11"}}},
        ExecuteCase{"control_underscore_in_class", "[\\c_]+", "\x1f\\c_", {{"\x1f"}}},
        ExecuteCase{"control_letter_in_class", "[\\cJ]", "J\n", {{"\n"}}},
        ExecuteCase{"other_c_escape_in_class_is_backslash_and_c", "[\\c*]", "\\c*", {{"\\"}, {"c"}, {"*"}}},
        ExecuteCase{"c_escape_in_class_starts_a_range", "[\\c-e]+", "\\cde", {{"\\cde"}}},
        ExecuteCase{"control_digit_outside_class_is_backslash_c_digit", "\\c1", "\x11\\c1", {{"\\c1"}}},
        ExecuteCase{"hyphen_after_class_escape_is_itself", "[\\d-z]+", "q5-z", {{"5-z"}}},
        ExecuteCase{"k_escape_without_named_groups", "\\k<", "k<", {{"k<"}}},
        ExecuteCase{"alternatives", "cat|dog", "dog cat", {{"dog"}, {"cat"}}},
        ExecuteCase{"empty_pattern_matches_between_characters", "", "ab", {{""}, {""}, {""}}}),
    [](const ::testing::TestParamInfo<ExecuteCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Patterns that do not compile leave the wrapper empty; every reader then answers empty text or 0.

class InvalidPatternTest : public ::testing::TestWithParam<const char*> {};

// A successful Create and Execute come first, so the failed Create must also drop the earlier
// pattern and matches. Replace then gives empty text, not the source text.
TEST_P(InvalidPatternTest, CreateFailsAndTheReadersAnswerEmpty) {
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("(a)"));
    ASSERT_EQ(regex.Execute("a"), 1);

    EXPECT_FALSE(regex.Create(u8(GetParam())));
    EXPECT_EQ(regex.GetPattern(), QString());
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.MatchValue(1), QString());
    EXPECT_EQ(regex.Execute("a(b)c[d"), 0);
    EXPECT_EQ(regex.MatchValue(1), QString());
    EXPECT_EQ(regex.SubMatchValue(1, 1), QString());
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.Replace("a(b)c[d", "x"), QString());
}

// These are unbalanced parentheses, an unclosed class, quantifiers with nothing to repeat, a
// reversed range, a trailing backslash, a variable-length lookbehind and an unfinished group.
INSTANTIATE_TEST_SUITE_P(Patterns, InvalidPatternTest,
                         ::testing::Values("(", "a)", "(a))(", "[a", "*a", "a**", "a{2,1}", "\\", "ab\\",
                                           "(?<=a+)b", "x(?"));

// ---------------------------------------------------------------------------------------------------------
// Indexes outside the matches and groups read as empty text.

struct IndexCase {
    int i;
    int j;
};

class OutOfRangeReaderTest : public ::testing::TestWithParam<IndexCase> {};

// Execute gives two matches of one group. For SubMatchValue, group 0 is out of range as well as
// group 2. MatchValue is checked only for i outside 1..2, since matches 1 and 2 exist.
TEST_P(OutOfRangeReaderTest, ReadsEmptyText) {
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("([^&]+=)"));
    ASSERT_EQ(regex.Execute("a=1&b=2"), 2);
    const IndexCase& c = GetParam();
    EXPECT_EQ(regex.SubMatchValue(c.i, c.j), QString());
    if (c.i < 1 || c.i > 2) {
        EXPECT_EQ(regex.MatchValue(c.i), QString());
    }
}

// The INT_MIN and INT_MAX pairs check that extreme indexes read as empty text.
INSTANTIATE_TEST_SUITE_P(Indexes, OutOfRangeReaderTest,
                         ::testing::Values(IndexCase{0, 1}, IndexCase{-1, 1}, IndexCase{3, 1},
                                           IndexCase{1, 0}, IndexCase{1, 2}, IndexCase{1, -1},
                                           IndexCase{-1, -1}, IndexCase{INT_MAX, 1}, IndexCase{INT_MIN, 1},
                                           IndexCase{1, INT_MAX}, IndexCase{2, INT_MIN},
                                           IndexCase{INT_MAX, INT_MAX}));

TEST(RegexWrapperTest, ReadersBeforeCreateAnswerEmpty) {
    RegexWrapper regex;
    EXPECT_EQ(regex.GetPattern(), QString());
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.MatchValue(1), QString());
    EXPECT_EQ(regex.SubMatchValue(1, 1), QString());
    EXPECT_EQ(regex.Execute("abc"), 0);
    EXPECT_EQ(regex.Replace("abc", "x"), QString());
}

TEST(RegexWrapperTest, FirstGroupOfNoMatchIsEmpty) {
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("x(.*?)y"));
    // Reading a group before any Execute gives empty text, the same as after a search that found
    // nothing.
    EXPECT_EQ(regex.SubMatchValue(1, 1), QString());  // before any Execute
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.Execute("nothing here"), 0);
    EXPECT_EQ(regex.SubMatchValue(1, 1), QString());
    EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexWrapperTest, SecondExecuteReplacesTheMatchesOfTheFirst) {
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("([^&]+=)"));
    ASSERT_EQ(regex.Execute("a=1&b=2"), 2);
    EXPECT_EQ(regex.Execute("c=3"), 1);
    EXPECT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.SubMatchValue(1, 1), "c=");
    // Match 2 of the first search is gone; only the one match of "c=3" remains.
    EXPECT_EQ(regex.MatchValue(2), QString());
    EXPECT_EQ(regex.SubMatchValue(2, 1), QString());

    EXPECT_EQ(regex.Execute("no pair"), 0);
    EXPECT_EQ(regex.MatchValue(1), QString());
    EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexWrapperTest, CreateDropsTheMatchesAndKeepsThePatternAsWritten) {
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("(a)"));
    ASSERT_EQ(regex.Execute("aa"), 2);
    const QString pattern = u8("[\\u4e00-\\u9fa5]+\\s");
    ASSERT_TRUE(regex.Create(pattern));
    EXPECT_EQ(regex.GetPattern(), pattern);
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.MatchValue(1), QString());
}

TEST(RegexWrapperTest, MatchesOutliveChangesToTheSearchedText) {
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("x(.*?)y"));
    QString text = "x1y";
    ASSERT_EQ(regex.Execute(text), 1);
    // The wrapper keeps its own copies of the matched text, so filling and clearing the searched
    // string leaves the results unchanged.
    text.fill(u'z');
    text.clear();
    EXPECT_EQ(regex.MatchValue(1), "x1y");
    EXPECT_EQ(regex.SubMatchValue(1, 1), "1");
}

TEST(RegexWrapperTest, CopiesShareTheStateTheyWereMadeWith) {
    RegexWrapper original;
    ASSERT_TRUE(original.Create("(\\d)"));
    ASSERT_EQ(original.Execute("a1b2"), 2);

    // The copy starts with the original's pattern and both matches. After that, Execute on either
    // one and Create on the original leave the other unchanged.
    RegexWrapper copy = original;
    EXPECT_EQ(copy.GetPattern(), "(\\d)");
    EXPECT_EQ(copy.MatchCount(), 2);
    EXPECT_EQ(copy.SubMatchValue(2, 1), "2");

    EXPECT_EQ(copy.Execute("7"), 1);  // the copy's own matches; the original keeps its own
    EXPECT_EQ(original.MatchCount(), 2);
    EXPECT_EQ(original.MatchValue(1), "1");

    ASSERT_TRUE(original.Create("z"));
    EXPECT_EQ(copy.GetPattern(), "(\\d)");
    EXPECT_EQ(copy.MatchValue(1), "7");
    EXPECT_EQ(copy.Replace("a1", "#"), "a#");
}

// ---------------------------------------------------------------------------------------------------------
// Replace with ECMAScript's replacement forms.

struct ReplaceCase {
    const char* name;
    const char* pattern;
    const char* source;
    const char* replacement;
    const char* expected;
    Flags flags = {};
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, BuildsTheReplacedText) {
    const ReplaceCase& c = GetParam();
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create(u8(c.pattern), c.flags.ignoreCase, c.flags.multiline, c.flags.global));
    EXPECT_EQ(regex.Replace(u8(c.source), u8(c.replacement)), u8(c.expected));
    EXPECT_FALSE(regex.LastSearchExhausted());
}

// $n and $nn follow ECMAScript. "$10" with one group is $1 followed by a literal 0, giving "ab0c".
// "$01" is group 1, so b is replaced by b. $0, a missing group, a trailing $ and $x stay literal.
// $` and $' give the text before and after the match, giving "a[a|c]c". x* on "abc" matches empty
// at all four positions, giving "-a-b-c-".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(ReplaceCase{"defaults_replace_all_ignoring_case", "a", "aAa", "b", "bbb"},
                      ReplaceCase{"global_off_replaces_the_first", "a", "aAa", "b", "bAa", firstOnly()},
                      ReplaceCase{"case_sensitive", "a", "aAa", "b", "bAb", caseSensitive()},
                      ReplaceCase{"numbered_groups", "(\\w+)=(\\w+)", "a=1&b=2", "$2=$1", "1=a&2=b"},
                      ReplaceCase{"whole_match", "\\d", "a1b2", "[$&]", "a[1]b[2]"},
                      ReplaceCase{"dollar_dollar", "\\d", "a1", "$$", "a$"},
                      ReplaceCase{"before_and_after_match", "b", "abc", "[$`|$']", "a[a|c]c"},
                      ReplaceCase{"dollar_zero_stays", "b", "abc", "$0", "a$0c"},
                      ReplaceCase{"two_digits_beyond_groups_read_one", "(b)", "abc", "$10", "ab0c"},
                      ReplaceCase{"two_digit_form", "(b)", "abc", "$01", "abc"},
                      ReplaceCase{"missing_group_stays", "(b)", "abc", "$2", "a$2c"},
                      ReplaceCase{"trailing_dollar_stays", "b", "abc", "x$", "ax$c"},
                      ReplaceCase{"other_dollar_stays", "b", "abc", "$x", "a$xc"},
                      ReplaceCase{"unmatched_group_is_empty", "(x)?b", "abc", "[$1]", "a[]c"},
                      ReplaceCase{"empty_matches", "x*", "abc", "-", "-a-b-c-"},
                      ReplaceCase{"no_match_leaves_the_text", "z", "abc", "-", "abc"},
                      ReplaceCase{"chinese_text", "注册", "已注册，未注册", "占用", "已占用，未占用"},
                      ReplaceCase{"line_breaks_end_lazy_groups", "x(.*?)y", "x1y\r\nx2\r\ny", "<$1>",
                                  "<1>\r\nx2\r\ny"}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Runaway backtracking ends with no match at all, never with the matches found before the engine gave up,
// and the wrapper tells that it gave up.

struct RunawayCase {
    const char* name;
    const char* pattern;
    // The text is built by a function, so the multi-megabyte strings are made only when their case
    // runs.
    std::function<QString()> text;
};

void PrintTo(const RunawayCase& c, std::ostream* os) {
    *os << c.name;
}

class RunawayPatternTest : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(RunawayPatternTest, EndsWithNoMatchAndSaysItGaveUp) {
    const RunawayCase& c = GetParam();
    const QString text = c.text();
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create(u8(c.pattern)));
    EXPECT_EQ(regex.Execute(text), 0);
    // After giving up, none of the matches found before it is kept: the count and readers answer 0
    // and empty text.
    EXPECT_TRUE(regex.LastSearchExhausted());
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.MatchValue(1), QString());
    EXPECT_EQ(regex.SubMatchValue(1, 1), QString());

    // A search that finds nothing says nothing of giving up; the outcome is that of the last search.
    EXPECT_EQ(regex.Execute("zzz"), 0);
    EXPECT_FALSE(regex.LastSearchExhausted());
    // On the runaway text, Replace gives back the source unchanged and again reports that it gave
    // up.
    EXPECT_EQ(regex.Replace(text, "-"), text);
    EXPECT_TRUE(regex.LastSearchExhausted());
    EXPECT_EQ(regex.Replace("zzz", "-"), "zzz");
    EXPECT_FALSE(regex.LastSearchExhausted());
}

// Appends lines of lineLength a's and a LF until the text reaches total, then adds a final x. For
// (20, 1000000): 47619 lines make 999999 characters, so 47620 lines are used, giving 1000020
// characters plus the x.
QString shortLines(int lineLength, qsizetype total) {
    QString text;
    const QString line = QString(lineLength, u'a') + u'\n';
    while (text.size() < total)
        text += line;
    return text + u'x';
}

// In each text the end the pattern needs is just out of reach: "!b" breaks (a+)+b and the final b
// breaks (a|aa)+$. That forces nested repeats to try every split. In the second case the earlier
// "ab" match is dropped along with the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunawayPatternTest,
    ::testing::Values(
        RunawayCase{"nested_plus", "(a+)+b", [] { return QString(5000, u'a') + "!b"; }},
        RunawayCase{"nested_plus_after_a_good_match", "(a+)+b",
                    [] { return "ab " + QString(5000, u'a') + "!b"; }},
        RunawayCase{"overlapping_alternatives", "(a|aa)+$", [] { return QString(5000, u'a') + "b"; }},
        // Under PCRE2's match limit at each start position, but a million start positions.
        RunawayCase{"lazy_star_repeated_over_many_lines", "(.*?)*x", [] { return shortLines(20, 1000000); }},
        // Past the end of the JIT's stack the interpreter takes over, and runs out of its heap.
        RunawayCase{"repeated_group_deeper_than_both_engines_reach", "<(a|b)+>",
                    [] { return "<" + QString("ab").repeated(2500000) + ">"; }}),
    [](const ::testing::TestParamInfo<RunawayCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Large legitimate inputs are searched completely.

TEST(RegexWrapperLargeInputTest, FindsEveryAnswerCellOfAOneMegabytePage) {
    // Each row is padded with a 900-space line, so 1000 rows come to roughly a megabyte, with an
    // answer cell in every row.
    QString page;
    for (int n = 0; n < 1000; ++n) {
        page += QStringLiteral(
                    "<tr><td bgcolor=\"#FFFFFF\" class=\"ll\">name%1.com</td><td><b>taken</b></td></tr>\r\n")
                    .arg(n);
        page += QString(900, u' ') + "\r\n";
    }
    ASSERT_GE(page.size(), 1000000 - 100000);
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("<td bgcolor=\"#FFFFFF\" class=\"ll\">(.*?)<.*?>(.*?)<"));
    ASSERT_EQ(regex.Execute(page), 1000);
    EXPECT_EQ(regex.SubMatchValue(1, 1), "name0.com");
    // Groups are read from the first and the thousandth match to check that none was lost in
    // between.
    EXPECT_EQ(regex.SubMatchValue(1000, 1), "name999.com");
}

TEST(RegexWrapperLargeInputTest, LongLazyGroupAndTheMatchesAfterItAreAllFound) {
    // The first match needs many more steps than the others; the search goes on normally after it.
    const QString filler(5000, u'b');
    // The layout is filler, x, 200000 a's, y, then two short x..y matches, each between fillers.
    const QString text =
        filler + "x" + QString(200000, u'a') + "y" + filler + "x1y" + filler + "x2y" + filler;
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("x(.*?)y"));
    ASSERT_EQ(regex.Execute(text), 3);
    EXPECT_EQ(regex.SubMatchValue(1, 1).size(), 200000);
    EXPECT_EQ(regex.SubMatchValue(2, 1), "1");
    EXPECT_EQ(regex.SubMatchValue(3, 1), "2");
    // Replacing with $1 removes each x and y and keeps the group text, including the 200000 a's.
    EXPECT_EQ(regex.Replace(text, "$1"),
              filler + QString(200000, u'a') + filler + "1" + filler + "2" + filler);
}

TEST(RegexWrapperLargeInputTest, RepeatedGroupOverALongRunIsNotCutShort) {
    // Each turn of the group takes a frame of the JIT's stack; 600,000 turns still fit in it.
    const QString text = "<" + QString("ab").repeated(300000) + ">";
    RegexWrapper regex;
    ASSERT_TRUE(regex.Create("<(a|b)+>"));
    ASSERT_EQ(regex.Execute(text), 1);
    EXPECT_EQ(regex.MatchValue(1).size(), text.size());
    EXPECT_EQ(regex.SubMatchValue(1, 1), "b");  // a repeated group keeps its last turn
}

}  // namespace
