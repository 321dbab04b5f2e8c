// The module manager's and step editor's work apart from the windows: the rows of the step list, save and
// load with the current module, and what a picked element fills in.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include "common/gbk_text.h"
#include "modules/element_pick.h"
#include "modules/module_saving.h"
#include "modules/module_text.h"
#include "modules/step_rows.h"
#include "test_files.h"
#include "utf8_text.h"

namespace {

using namespace qg::modules;
using qg::testing::fileBytes;
using qg::testing::folderEntries;
using qg::testing::putFileBytes;
using qg::testing::u8;

ModuleStep step(const char* operation, const char* value, const char* kind, const char* identifier,
                const char* prefix, const char* suffix, const char* tag) {
    return {u8(operation), u8(value), u8(kind), u8(identifier), u8(prefix), u8(suffix), u8(tag)};
}

TEST(StepRows, VisibleColumnsAreBuiltFromTheFields) {
    // Step 12 shows as "第12步". The kind and identifier are joined by "=", and the prefix and
    // suffix wrap a fixed "————" marker. The value and the tag are not among the four visible
    // texts.
    EXPECT_EQ(stepRowTexts(step("填写", "hello", "name", "user", "<b>", "</b>", "INPUT"), 12),
              (StepRowTexts{u8("第12步"), u8("填写"), u8("name=user"), u8("<b>————</b>")}));
    // A default step still gets the "=" and the marker, so only the operation column comes out
    // empty.
    EXPECT_EQ(stepRowTexts(ModuleStep(), 1), (StepRowTexts{u8("第1步"), {}, u8("="), u8("————")}));
}

TEST(StepRows, OnlyWholeGroupsOfSevenFieldsAreSteps) {
    // The split is on single bars, so neighbouring bars give empty fields. That makes 16 fields:
    // two groups of seven plus "x" and "y".
    const QStringList fields = u8("点击||id|send|||INPUT|选择|2|name|city|||SELECT|x|y").split(u'|');
    ASSERT_EQ(fields.size(), 16);
    const QList<ModuleStep> steps = stepsOfFields(fields);
    // 16 fields hold two whole groups of seven; the two trailing fields make no step and are
    // dropped.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(0), step("点击", "", "id", "send", "", "", "INPUT"));
    EXPECT_EQ(steps.at(1), step("选择", "2", "name", "city", "", "", "SELECT"));
    // No fields give no steps, not one step of empty fields.
    EXPECT_TRUE(stepsOfFields({}).isEmpty());
}

TEST(StepRows, ModeChoicesAndTextsCorrespond) {
    // Every choice below kModeChoiceCount maps to a mode text and back to the same choice.
    for (int choice = 0; choice < kModeChoiceCount; ++choice) {
        EXPECT_EQ(choiceOfMode(modeOfChoice(choice)), choice);
    }
    EXPECT_EQ(modeOfChoice(-1), QString());
    // Choice 2 is mode "3", so a mode text is its choice plus one.
    EXPECT_EQ(modeOfChoice(2), QStringLiteral("3"));
    // Only exact mode texts map back; empty, out-of-range, zero-padded or space-led texts all give
    // -1.
    for (const char* other : {"", "0", "4", "01", " 1"}) {
        EXPECT_EQ(choiceOfMode(QString::fromLatin1(other)), -1) << other;
    }
}

// ---- Element picker: what the page's answer fills in.

struct PickCase {
    const char* label;
    // The page's report of the element: name, id, tag, type and, where given, whether it is
    // editable.
    PickedElement element;
    // What the step editor is filled with: kind, identifier, tag, an operation that may be absent,
    // and the tag named when the element is unusable.
    PickFill fill;
};

// Each PickCase becomes one test, named after its label by the lambda at the end of the
// instantiation.
class PickFillTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickFillTest, FillsKindIdentifierTagAndOperation) {
    EXPECT_EQ(pickFill(GetParam().element), GetParam().fill);
}

// The three operation texts a pick can fill in.
const QString kFill = QStringLiteral("填写");
const QString kSelect = QStringLiteral("选择");
const QString kClick = QStringLiteral("点击");

// The cases pin down these rules. A non-empty name gives kind "name"; otherwise the kind is "id"
// with the id, even an empty one. The tag is kept as reported, case and all. Text inputs,
// passwords, text areas and editable elements are filled. Selects, checkboxes and radios in any
// case are selected, and submits, buttons and links are clicked. A file input and a plain frame
// get no operation. A div or label that is not editable gets none and is named as unusable.
INSTANTIATE_TEST_SUITE_P(
    Elements, PickFillTest,
    ::testing::Values(
        PickCase{"TextInputByName", {"user", "u1", "INPUT", "text"}, {"name", "user", "INPUT", kFill, {}}},
        PickCase{"NoNameTakesTheId", {"", "q", "INPUT", "search"}, {"id", "q", "INPUT", kFill, {}}},
        PickCase{"InputWithoutTypeIsText", {"", "q", "input", ""}, {"id", "q", "input", kFill, {}}},
        PickCase{"Password", {"pw", "", "INPUT", "password"}, {"name", "pw", "INPUT", kFill, {}}},
        PickCase{"TextArea", {"note", "", "TEXTAREA", "textarea"}, {"name", "note", "TEXTAREA", kFill, {}}},
        PickCase{"EditableBody", {"", "ed", "DIV", "", true}, {"id", "ed", "DIV", kFill, {}}},
        PickCase{"EditorFrame", {"rich", "", "IFRAME", "", true}, {"name", "rich", "IFRAME", kFill, {}}},
        PickCase{"DivIsNamedUnusable", {"", "", "DIV", ""}, {"id", "", "DIV", std::nullopt, "DIV"}},
        PickCase{"LabelIsNamedUnusable", {"", "l", "LABEL", ""}, {"id", "l", "LABEL", std::nullopt, "LABEL"}},
        PickCase{"Select", {"city", "", "SELECT", "select-one"}, {"name", "city", "SELECT", kSelect, {}}},
        PickCase{"TagAsReportedLowerCase", {"c", "", "select", ""}, {"name", "c", "select", kSelect, {}}},
        PickCase{"Checkbox", {"agree", "", "INPUT", "checkbox"}, {"name", "agree", "INPUT", kSelect, {}}},
        PickCase{"RadioAnyCase", {"", "r", "INPUT", "Radio"}, {"id", "r", "INPUT", kSelect, {}}},
        PickCase{"Submit", {"", "send", "INPUT", "submit"}, {"id", "send", "INPUT", kClick, {}}},
        PickCase{"ButtonThatSubmits", {"go", "", "BUTTON", "SUBMIT"}, {"name", "go", "BUTTON", kClick, {}}},
        PickCase{"PlainButton", {"b", "", "INPUT", "button"}, {"name", "b", "INPUT", kClick, {}}},
        PickCase{"Link", {"", "more", "A", ""}, {"id", "more", "A", kClick, {}}},
        PickCase{"FileInputLeavesTheOperation", {"f", "", "INPUT", "file"}, {"name", "f", "INPUT", {}, {}}},
        PickCase{"Frame", {"main", "", "IFRAME", ""}, {"name", "main", "IFRAME", std::nullopt, {}}}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.label); });

TEST(PickedElementAnswer, OnlyAnElementWithATagIsAnAnswer) {
    // The page answers with a map keyed by the element's attributes.
    QVariantMap answer{{"name", "user"}, {"id", "u"}, {"tagName", "INPUT"}, {"type", "text"}};
    const auto element = PickedElement::fromAnswer(answer);
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->name, QStringLiteral("user"));
    EXPECT_EQ(element->id, QStringLiteral("u"));
    EXPECT_EQ(element->type, QStringLiteral("text"));

    EXPECT_FALSE(PickedElement::fromAnswer(QVariant()).has_value());  // null: outside the document
    // A bare string is not a map, so it is no answer even when it reads like a tag.
    EXPECT_FALSE(PickedElement::fromAnswer(QStringLiteral("INPUT")).has_value());
    answer.remove("tagName");
    // Without tagName the same map is refused, though name, id and type are still there.
    EXPECT_FALSE(PickedElement::fromAnswer(answer).has_value());
}

// ---- Save and load through the current module.

class ModuleSavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The module folder sits inside the temporary root, so anything written beside it shows in
        // the root's listing.
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("Module")));
        // Every test starts with an earlier, stepless module current, so a refused save can be
        // seen to leave it untouched.
        current.setText(kEarlier);
    }
    QString folder() const { return root_.path() + QStringLiteral("/Module"); }
    QString root() const { return root_.path(); }

    // A two-step module in mode "1". Its steps are the same whatever the name, so failed saves can
    // compare them.
    static FormModule module(const QString& name) {
        return {name,
                QStringLiteral("1"),
                u8("不支持"),
                {step("填写", "hello", "name", "user", "", "", "INPUT"),
                 step("点击", "", "id", "send", "", "", "INPUT")}};
    }

    // A mode and a forum type, and nothing after the "|@|" mark.
    const QString kEarlier = u8("2|$|discuz论坛|@|");
    QTemporaryDir root_;
    CurrentModule current;
};

TEST_F(ModuleSavingTest, ASavedModuleIsCurrentAndItsFileHoldsItsText) {
    // A save makes the module current and writes it to "<name>.wmk" in the given folder.
    const ModuleSaveResult result = saveModule(module(u8("发帖")), folder(), current);
    EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::Saved);
    EXPECT_EQ(result.message, u8("保存成功"));
    // The text is the mode, the forum type and "|@|", then the 14 step fields, each led by "|$|".
    // The name is not in the text.
    const QString text =
        u8("1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT|$|点击|$||$|id|$|send|$||$||$|INPUT");
    EXPECT_EQ(current.text(), text);
    // Two steps of seven fields give 14; the mode and forum type are not counted.
    EXPECT_EQ(current.fieldCount(), 14);
    // The file holds the same text, encoded as GBK.
    EXPECT_EQ(fileBytes(folder() + u8("/发帖.wmk")), qg::text::toGbk(text));
}

struct FailedSaveCase {
    const char* label;
    const char* name;
    bool removeFolder;
};

// The saving fixture again, with one failure case per instance.
class FailedSaveTest : public ModuleSavingTest, public ::testing::WithParamInterface<FailedSaveCase> {};

// The module is current all the same, and nothing is written anywhere.
TEST_P(FailedSaveTest, SaysSaveFailedAndTheModuleIsCurrent) {
    // Without the module folder, the write has nowhere to go.
    if (GetParam().removeFolder) {
        ASSERT_TRUE(QDir(folder()).removeRecursively());
    }
    const ModuleSaveResult result = saveModule(module(u8(GetParam().name)), folder(), current);
    EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::WriteFailed);
    EXPECT_EQ(result.message, u8("保存失败"));
    // A failed write still leaves the module current: its two steps replace those of kEarlier,
    // which had none.
    EXPECT_EQ(current.module().steps, module({}).steps);
    // A name that climbs out or reaches into a sub-folder must leave neither a file nor a folder,
    // beside Module or inside it.
    EXPECT_EQ(folderEntries(root()), GetParam().removeFolder ? QStringList() : QStringList{"Module"});
    if (!GetParam().removeFolder) {
        EXPECT_EQ(folderEntries(folder()), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedSaveTest,
                         ::testing::Values(FailedSaveCase{"NoModuleFolder", "m", true},
                                           FailedSaveCase{"ClimbsOut", "../x", false},
                                           FailedSaveCase{"SubFolder", "a/b", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ModuleSavingTest, AnEmptyNameIsRefusedAndSaysTheNameIsMissing) {
    // An empty name is refused before anything is made current, unlike a failed write.
    const ModuleSaveResult result = saveModule(module(QString()), folder(), current);
    EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::Refused);
    EXPECT_EQ(result.message, u8("保存失败：没有填写模块名称。"));
    EXPECT_EQ(current.text(), kEarlier);
    EXPECT_EQ(folderEntries(folder()), QStringList());
}

TEST_F(ModuleSavingTest, AFieldHoldingASeparatorIsRefusedAndChangesNothing) {
    // Both separators of the module text are refused, since a field holding one would split
    // differently when read back.
    for (const char* identifier : {"a|$|b", "a|@|b"}) {
        FormModule refused = module(QStringLiteral("m"));
        refused.steps[1].identifier = QString::fromLatin1(identifier);
        const ModuleSaveResult result = saveModule(refused, folder(), current);
        EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::Refused) << identifier;
        // The message names the step by its 1-based number and the field by its label.
        EXPECT_TRUE(result.message.contains(u8("第2步"))) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(u8("“标识”"))) << result.message.toStdString();
        EXPECT_EQ(current.text(), kEarlier);
        EXPECT_EQ(folderEntries(folder()), QStringList());
    }
}

// The save's temporary file adds 14 bytes to "name.wmk", and no file name may pass 255 bytes.
TEST_F(ModuleSavingTest, ANameTooLongForTheFileSystemIsRefusedBeforeAnythingChanges) {
    // With ".wmk", 237 ASCII letters make 241 bytes; the temporary file's 14 more make 255, the
    // largest allowed. 238 letters make 256. Each "模" is three UTF-8 bytes, so 79 give 237 bytes
    // and 80 give 240.
    const struct {
        const char* label;
        QString name;
        bool saved;
    } rows[] = {
        {"LongestAscii", QString(237, u'n'), true},
        {"OneByteMore", QString(238, u'n'), false},
        {"ChineseThreeBytesEach", QString(79, u'模'), true},
        {"ChineseOneMore", QString(80, u'模'), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Resets the current module on each row, since a saved row makes its own module current.
        current.setText(kEarlier);
        const ModuleSaveResult result = saveModule(module(row.name), folder(), current);
        if (row.saved) {
            EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::Saved);
            EXPECT_EQ(folderEntries(folder()), QStringList{row.name + QStringLiteral(".wmk")});
            // Removes the saved file, so the next row's listing starts empty.
            ASSERT_TRUE(QFile::remove(folder() + u'/' + row.name + QStringLiteral(".wmk")));
        } else {
            EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::Refused);
            EXPECT_TRUE(result.message.startsWith(u8("模块名太长"))) << result.message.toStdString();
            EXPECT_EQ(current.text(), kEarlier);
            EXPECT_EQ(folderEntries(folder()), QStringList());
        }
    }
}

TEST_F(ModuleSavingTest, AFieldHoldingALoneSurrogateIsRefusedLikeASeparator) {
    FormModule refused = module(QStringLiteral("m"));
    // 0xD83D is a high surrogate with no low one after it, so the field cannot be encoded as it
    // stands.
    refused.steps[1].identifier = QStringLiteral("send") + QChar(0xD83D);
    const ModuleSaveResult result = saveModule(refused, folder(), current);
    EXPECT_EQ(result.outcome, ModuleSaveResult::Outcome::Refused);
    EXPECT_TRUE(result.message.contains(u8("第2步的“标识”"))) << result.message.toStdString();
    // The message names the offending code unit in U+ form.
    EXPECT_TRUE(result.message.contains(u8("U+D83D"))) << result.message.toStdString();
    EXPECT_EQ(current.text(), kEarlier);
    EXPECT_EQ(folderEntries(folder()), QStringList());
}

TEST_F(ModuleSavingTest, ALoadedFileIsCurrentAndNamedUpToTheLastDot) {
    const QString text = u8("3|$|phpwind论坛|@||$|选择|$|1|$|name|$|city|$||$||$|SELECT|$|点击|$|x");
    // The file is put on disk in GBK, as another program would write it.
    putFileBytes(folder() + QStringLiteral("/a.b.wmk"), qg::text::toGbk(text));
    const std::optional<FormModule> loaded = loadModule(folder() + QStringLiteral("/a.b.wmk"), current);
    ASSERT_TRUE(loaded.has_value());
    // Only the ".wmk" ending comes off, so the inner dot stays in the name.
    EXPECT_EQ(loaded->name, QStringLiteral("a.b"));
    EXPECT_EQ(loaded->mode, QStringLiteral("3"));
    EXPECT_EQ(loaded->forumType, u8("phpwind论坛"));
    // The trailing "点击" and "x" are two fields of an unfinished group and make no step.
    EXPECT_EQ(loaded->steps, QList<ModuleStep>{step("选择", "1", "name", "city", "", "", "SELECT")});
    // The text is current as the file holds it, the incomplete group included.
    EXPECT_EQ(current.text(), text);
    // The 9 fields are the seven of the whole step and the two left over.
    EXPECT_EQ(current.fieldCount(), 9);
}

TEST_F(ModuleSavingTest, AFileThatCannotBeReadChangesNothing) {
    EXPECT_FALSE(loadModule(folder() + QStringLiteral("/missing.wmk"), current).has_value());
    // A folder path reads as no file.
    EXPECT_FALSE(loadModule(folder(), current).has_value());  // a folder
    EXPECT_EQ(current.text(), kEarlier);
}

}  // namespace
