// The module text: texts and the modules they describe, CurrentModule's lists, and the check that refuses a
// module whose file would load as another one.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "modules/current_module.h"
#include "modules/module_text.h"
#include "utf8_text.h"

namespace qg::modules {

// Readable failures: the module as the text it would be saved as.
void PrintTo(const FormModule& module, std::ostream* os) {
    *os << buildModuleText(module).toStdString();
}

}  // namespace qg::modules

namespace {

using namespace qg::modules;
using qg::testing::u8;

using StepFields = std::array<const char*, ModuleStep::kFieldCount>;

// Turns one row of UTF-8 literals into a ModuleStep by converting each literal with u8 and handing
// the list to ModuleStep::fromFields with 0 as its second argument.
ModuleStep step(const StepFields& fields) {
    QStringList texts;
    for (const char* field : fields) {
        texts.append(u8(field));
    }
    return ModuleStep::fromFields(texts, 0);
}

// Header first (mode "1", field separator, forum type), then the header end "|@|", then every step
// field with "|$|" in front of it; the two groups of seven are kFillUser and kClickSend below.
constexpr const char* kExample =
    "1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT|$|点击|$||$|id|$|send|$||$||$|INPUT";
const StepFields kFillUser{"填写", "hello", "name", "user", "", "", "INPUT"};
const StepFields kClickSend{"点击", "", "id", "send", "", "", "INPUT"};

// Builds the FormModule a case expects: mode and forum type as given, and one step per row, kept
// in row order.
FormModule module(const char* mode, const char* forumType, const std::vector<StepFields>& steps) {
    FormModule made;
    made.mode = u8(mode);
    made.forumType = u8(forumType);
    for (const StepFields& fields : steps) {
        made.steps.append(step(fields));
    }
    return made;
}

// One round-trip case: the text to parse, the module it should give, and what CurrentModule should
// report for it.
struct TextCase {
    const char* name;
    const char* text;
    const char* mode;
    const char* forumType;
    std::vector<StepFields> steps;
    // Fields after the header end as CurrentModule counts them: seven per whole step, so kExample
    // gives 14, and the incomplete_last_group text gives 7 + 6 = 13.
    int fieldCount;
    const char* rebuilt;  // what building the module gives; nullptr: the text itself
};

// gtest prints the case by name only, so a failure shows which text broke without dumping the
// steps.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ModuleTextTest : public ::testing::TestWithParam<TextCase> {};

// Checks each text from both sides: parsing must give the expected module, building must give the
// text back, and CurrentModule fed the same text must agree with both.
TEST_P(ModuleTextTest, ParsesBuildsAndKeepsCurrentModuleInAgreement) {
    const TextCase& c = GetParam();
    const QString text = u8(c.text);
    const FormModule expected = module(c.mode, c.forumType, c.steps);

    EXPECT_EQ(parseModuleText(text), expected);
    // With rebuilt null the text must come back byte for byte; otherwise the case holds text the
    // build drops, such as a trailing incomplete group or a missing "|@|".
    EXPECT_EQ(buildModuleText(expected), u8(c.rebuilt ? c.rebuilt : c.text));

    CurrentModule current;
    current.setText(text);
    EXPECT_FALSE(current.isEmpty());
    EXPECT_EQ(current.text(), text);
    // The header is always the pair of mode and forum type, even when one of them or the text
    // behind them is missing.
    EXPECT_EQ(current.header(), QStringList({u8(c.mode), u8(c.forumType)}));
    EXPECT_EQ(current.fieldCount(), c.fieldCount);
    QStringList stepFields;
    for (const ModuleStep& s : expected.steps) {
        stepFields += s.fields();
    }
    // Only the leading part is compared, because fields() may carry more than the steps hold: in
    // incomplete_last_group it has 13 fields while the one whole step has 7.
    EXPECT_EQ(current.fields().mid(0, stepFields.size()), stepFields);
    // module() must rebuild the same module that parseModuleText gives for the text.
    EXPECT_EQ(current.module(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ModuleTextTest,
    ::testing::Values(
        TextCase{"example", kExample, "1", "不支持", {kFillUser, kClickSend}, 14, nullptr},
        TextCase{"no_steps", "1|$|不支持|@|", "1", "不支持", {}, 0, nullptr},
        TextCase{"no_mode",
                 "|$|discuz论坛|@||$|点击|$||$|id|$|send|$||$||$|INPUT",
                 "",
                 "discuz论坛",
                 {kClickSend},
                 7,
                 nullptr},
        TextCase{"empty_fields_5_and_6_beside_filled_ones",
                 "2|$|phpwind论坛|@||$|填写|$||$|name|$|title|$|<h1>|$|</h1>|$|INPUT"
                 "|$|选择|$|2|$|id|$|sel|$||$||$|SELECT",
                 "2",
                 "phpwind论坛",
                 {{"填写", "", "name", "title", "<h1>", "</h1>", "INPUT"},
                  {"选择", "2", "id", "sel", "", "", "SELECT"}},
                 14,
                 nullptr},
        TextCase{
            "all_empty", "|$||@||$||$||$||$||$||$||$|", "", "", {{"", "", "", "", "", "", ""}}, 7, nullptr},
        TextCase{"gb18030_only_characters",
                 "3|$|不支持|@||$|填写|$|𠀀Ꭰ😀|$|name|$|𠀀|$||$||$|INPUT",
                 "3",
                 "不支持",
                 {{"填写", "𠀀Ꭰ😀", "name", "𠀀", "", "", "INPUT"}},
                 7,
                 nullptr},
        // An incomplete group at the end is kept in the fields but is no step.
        TextCase{"incomplete_last_group",
                 "1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT|$|点击|$||$|id|$|send|$||$|",
                 "1",
                 "不支持",
                 {kFillUser},
                 13,
                 "1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT"},
        TextCase{
            "steps_start_but_nothing_follows", "3|$|不支持|@||$|", "3", "不支持", {}, 1, "3|$|不支持|@|"},
        // Texts that miss separators are modules without steps, never failures.
        TextCase{"mode_only", "1", "1", "", {}, 0, "1|$||@|"},
        TextCase{"no_header_end", "2|$|discuz论坛", "2", "discuz论坛", {}, 0, "2|$|discuz论坛|@|"},
        TextCase{"text_behind_header_end", "1|$|不支持|@|x", "1", "不支持", {}, 0, "1|$|不支持|@|"},
        TextCase{"header_without_field_separator",
                 "1|@||$|填写|$|v|$|name|$|n|$||$||$|INPUT",
                 "1",
                 "",
                 {},
                 0,
                 "1|$||@|"},
        TextCase{"extra_header_piece",
                 "1|$|不支持|$|x|@||$|点击|$||$|id|$|send|$||$||$|INPUT",
                 "1",
                 "不支持",
                 {kClickSend},
                 7,
                 "1|$|不支持|@||$|点击|$||$|id|$|send|$||$||$|INPUT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks CurrentModule through empty, set from a module, emptied by a null text, and set again from
// a default module.
TEST(CurrentModuleTest, IsEmptyUntilATextIsSetAndAgainAfterTheEmptyText) {
    CurrentModule current;
    EXPECT_TRUE(current.isEmpty());
    EXPECT_TRUE(current.header().isEmpty());
    EXPECT_TRUE(current.fields().isEmpty());
    EXPECT_EQ(current.fieldCount(), 0);

    // setModule stores the built text, so text() gives kExample back exactly.
    current.setModule(parseModuleText(u8(kExample)));
    EXPECT_EQ(current.text(), u8(kExample));
    EXPECT_EQ(current.fieldCount(), 14);

    // A null QString clears everything: the header, the fields and the count all return to their
    // starting state.
    current.setText(QString());
    EXPECT_TRUE(current.isEmpty());
    EXPECT_TRUE(current.header().isEmpty());
    EXPECT_EQ(current.fieldCount(), 0);

    // A module with nothing chosen still has a text, so it is a module.
    current.setModule(FormModule{});
    EXPECT_FALSE(current.isEmpty());
    EXPECT_EQ(current.text(), QStringLiteral("|$||@|"));
}

// One case for findUnsavableField; step 0 stands for the header (mode and forum type), and steps
// and fields are counted from 1.
struct UnsavableCase {
    const char* name;
    FormModule module;
    int step;  // -1: nothing is unsavable
    int field;
    const char* label;
    const char* pattern;
    // True when the field only ends with the first part of a separator, so the separator written
    // after it would be read too early; "INPUT|$" followed by the next "|$|" gives an example.
    bool endsWithPattern;
};

void PrintTo(const UnsavableCase& c, std::ostream* os) {
    *os << c.name;
}

// Replaces the 1-based field of the 0-based step and rebuilds that step, leaving the given module
// copy's other steps as they are.
FormModule withStepField(FormModule made, int stepIndex, int field, const char* text) {
    QStringList fields = made.steps[stepIndex].fields();
    fields[field - 1] = u8(text);
    made.steps[stepIndex] = ModuleStep::fromFields(fields, 0);
    return made;
}

// A module with no unsavable field; most cases below change one or two of its fields.
const FormModule kTwoSteps = module("1", "不支持", {kFillUser, kClickSend});

// Takes a QString rather than a UTF-8 literal, so a field can hold a lone surrogate that a literal
// cannot spell.
FormModule withStepText(FormModule made, int stepIndex, int field, const QString& text) {
    QStringList fields = made.steps[stepIndex].fields();
    fields[field - 1] = text;
    made.steps[stepIndex] = ModuleStep::fromFields(fields, 0);
    return made;
}

class UnsavableFieldTest : public ::testing::TestWithParam<UnsavableCase> {};

// When a field is found, the test checks its position, its label and pattern, and that the message
// names both.
TEST_P(UnsavableFieldTest, NamesTheFirstFieldThatWouldNotComeBack) {
    const UnsavableCase& c = GetParam();
    const std::optional<UnsavableField> found = findUnsavableField(c.module);
    if (c.step < 0) {
        // gtest only evaluates the streamed message when the expectation fails, so found is
        // dereferenced only when it holds a value.
        EXPECT_FALSE(found.has_value()) << found->message().toStdString();
        // The contract behind the check: when nothing is reported, building and parsing the module
        // gives the same module back.
        EXPECT_EQ(parseModuleText(buildModuleText(c.module)), c.module);
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->step, c.step);
    EXPECT_EQ(found->field, c.field);
    EXPECT_EQ(found->label, u8(c.label));
    EXPECT_EQ(found->pattern, u8(c.pattern));
    EXPECT_EQ(found->endsWithPattern, c.endsWithPattern);
    const QString message = found->message();
    // The label must appear inside Chinese quotation marks.
    EXPECT_TRUE(message.contains(u8("“") + u8(c.label) + u8("”"))) << message.toStdString();
    EXPECT_TRUE(message.contains(u8(c.pattern))) << message.toStdString();
    // Only step fields are prefixed with "第N步"; header fields (step 0) are not checked for a
    // prefix.
    if (c.step > 0) {
        EXPECT_TRUE(message.startsWith(QStringLiteral("第%1步").arg(c.step))) << message.toStdString();
    }
}

// Cases cover separators split into harmless pieces, whole separators in step and header fields,
// ends that would merge with the next separator, and surrogates; in first_of_two_is_named step 1
// field 6 is reported although step 2 field 1 is also bad.
INSTANTIATE_TEST_SUITE_P(
    Modules, UnsavableFieldTest,
    ::testing::Values(
        UnsavableCase{"clean", kTwoSteps, -1, 0, "", "", false},
        UnsavableCase{"separator_lookalikes",
                      withStepField(withStepField(kTwoSteps, 0, 2, "a|b$c|@x"), 1, 4, "|x$|"), -1, 0, "", "",
                      false},
        // Nothing follows the last field, so its ending is read back as it is.
        UnsavableCase{"last_field_ends_with_separator_start", withStepField(kTwoSteps, 1, 7, "INPUT|$"), -1,
                      0, "", "", false},
        UnsavableCase{"field_separator_in_value", withStepField(kTwoSteps, 1, 2, "a|$|b"), 2, 2, "值", "|$|",
                      false},
        UnsavableCase{"header_end_in_identifier", withStepField(kTwoSteps, 0, 4, "x|@|y"), 1, 4, "标识",
                      "|@|", false},
        UnsavableCase{"first_of_two_is_named",
                      withStepField(withStepField(kTwoSteps, 0, 6, "</b>|@|"), 1, 1, "|$|"), 1, 6,
                      "正则（右）", "|@|", false},
        UnsavableCase{"header_end_in_forum_type", module("1", "不支持|@|", {}), 0, 2, "自动转换成附件", "|@|",
                      false},
        UnsavableCase{"field_separator_in_mode", module("1|$|", "不支持", {}), 0, 1, "模式", "|$|", false},
        UnsavableCase{"tag_ends_with_start_of_next_separator", withStepField(kTwoSteps, 0, 7, "INPUT|$"), 1,
                      7, "标签", "|$", true},
        UnsavableCase{"forum_type_ends_with_start_of_header_end", module("1", "不支持|@", {}), 0, 2,
                      "自动转换成附件", "|@", true},
        // Half a surrogate pair reads back as U+001A; a whole pair comes back.
        UnsavableCase{"lone_high_surrogate_at_the_end",
                      withStepText(kTwoSteps, 0, 4, QStringLiteral("user") + QChar(0xD800)), 1, 4, "标识",
                      "U+D800", false},
        UnsavableCase{"lone_low_surrogate_in_value",
                      withStepText(kTwoSteps, 1, 2, QString(QChar(0xDC01)) + u'x'), 2, 2, "值", "U+DC01",
                      false},
        UnsavableCase{"reversed_pair_in_mode",
                      FormModule{{}, QString(QChar(0xDC00)) + QChar(0xD800), u8("不支持"), {}}, 0, 1, "模式",
                      "U+DC00", false},
        UnsavableCase{"whole_pair_is_kept", withStepField(kTwoSteps, 0, 2, "𠀀"), -1, 0, "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
