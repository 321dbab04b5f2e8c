// Module files on disk: byte-exact round trips in GBK/GB18030, names that are refused, and saves that replace
// the file whole or leave it as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/gbk_text.h"
#include "file_size_limit.h"
#include "modules/current_module.h"
#include "modules/module_file.h"
#include "modules/module_text.h"
#include "test_files.h"
#include "utf8_text.h"

namespace {

using namespace qg::modules;
using qg::testing::u8;

using qg::testing::fileBytes;
using qg::testing::folderEntries;
using qg::testing::putFileBytes;

// Parses module text, then sets the name, which the text does not hold.
FormModule named(const QString& name, const QString& text) {
    FormModule made = parseModuleText(text);
    made.name = name;
    return made;
}

// The module folder inside a temporary program folder, so that a name that climbs out shows up beside it.
class ModuleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The module folder the tests write into; the root stays otherwise empty.
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("Module")));
    }
    QString root() const { return root_.path(); }
    QString folder() const { return root_.path() + QStringLiteral("/Module"); }

private:
    // Removed with everything in it when the fixture goes.
    QTemporaryDir root_;
};

// The bytes as another program wrote them: GBK, GB18030 four-byte sequences for 𠀀, Ꭰ and 😀.
struct BytesCase {
    const char* name;
    QByteArray bytes;
    const char* text;
};

// Prints a case by its name, so failure output does not dump the raw bytes.
void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

class ModuleFileBytesTest : public ModuleFileTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(ModuleFileBytesTest, LoadsAndSavesByteForByte) {
    const BytesCase& c = GetParam();
    const QString source = folder() + QStringLiteral("/source.wmk");
    putFileBytes(source, c.bytes);

    // The file's bytes are decoded into text and compared with the case's UTF-8 text.
    const std::optional<QString> text = readModuleText(source);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, u8(c.text));
    CurrentModule current;
    // The text goes through the current module, as the program does, so its parse and build are
    // part of the round trip.
    current.setText(*text);
    FormModule loaded = current.module();
    // A new name writes a second file, so the source stays for comparison.
    loaded.name = QStringLiteral("copy");

    ASSERT_TRUE(writeModuleFile(folder(), loaded));
    // The copy must match the source byte for byte, which holds only if reading and writing lose
    // nothing.
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/copy.wmk")), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModuleFileBytesTest,
    ::testing::Values(
        BytesCase{
            "example",
            "1|$|\xb2\xbb\xd6\xa7\xb3\xd6|@||$|\xcc\xee\xd0\xb4|$|hello|$|name|$|user|$||$||$|INPUT"
            "|$|\xb5\xe3\xbb\xf7|$||$|id|$|send|$||$||$|INPUT",
            "1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT|$|点击|$||$|id|$|send|$||$||$|INPUT"},
        // Line breaks typed into the regular-expression boxes stay as they are.
        BytesCase{"line_breaks_in_fields", "2|$||@||$||$||$|id|$|t|$|<b>\r\n|$|\n</b>\r|$|DIV",
                  "2|$||@||$||$||$|id|$|t|$|<b>\r\n|$|\n</b>\r|$|DIV"},
        BytesCase{"no_steps", "1|$|\xb2\xbb\xd6\xa7\xb3\xd6|@|", "1|$|不支持|@|"},
        BytesCase{"gb18030_only_characters",
                  "|$||@||$|\xcc\xee\xd0\xb4|$|\x95\x32\x82\x36\x81\x33\xe0\x38|$|name|$|\x94\x39\xfc\x36"
                  "|$||$||$|INPUT",
                  "|$||@||$|填写|$|𠀀Ꭰ|$|name|$|😀|$||$||$|INPUT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleFileTest, DottedNameIsSavedAndComesBackFromTheFileName) {
    // A dotted name must reach the file name whole.
    const FormModule saved =
        named(QStringLiteral("a.b"), u8("2|$|discuz论坛|@||$|点击|$||$|id|$|send|$||$||$|INPUT"));
    ASSERT_TRUE(writeModuleFile(folder(), saved));
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("a.b.wmk")});

    const QString path = folder() + QStringLiteral("/a.b.wmk");
    // Only ".wmk" comes off when the name is taken back from the path.
    EXPECT_EQ(moduleNameFromPath(path), QStringLiteral("a.b"));
    const std::optional<QString> text = readModuleText(path);
    ASSERT_TRUE(text.has_value());
    FormModule loaded = parseModuleText(*text);
    loaded.name = moduleNameFromPath(path);
    // The parsed text plus the name from the path equals what was saved, so the file name carries
    // nothing but the name.
    EXPECT_EQ(loaded, saved);
}

class RefusedNameTest : public ModuleFileTest, public ::testing::WithParamInterface<QString> {};

TEST_P(RefusedNameTest, WritesNothingAnywhere) {
    const FormModule refused = named(GetParam(), u8("1|$|不支持|@|"));
    const ModuleWriteResult result = writeModuleFile(folder(), refused);
    // The result converts to false on failure and carries a reason.
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_TRUE(folderEntries(folder()).isEmpty()) << folderEntries(folder()).join(u' ').toStdString();
    // The root's listing shows that a climbing name such as "../x" wrote nothing beside Module.
    EXPECT_EQ(folderEntries(root()), QStringList{QStringLiteral("Module")});
}

// The refused names: empty, climbing, nested and absolute names, an embedded NUL, a leading lone
// surrogate, and 300 letters. With ".wmk" alone those 300 letters pass 255 bytes.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest,
                         ::testing::Values(QString(), QStringLiteral("../x"), QStringLiteral("a/b"),
                                           QStringLiteral("/x"), QStringLiteral("x") + QChar(u'\0') + u'y',
                                           QString(QChar(0xD800)) + u'x',
                                           QString(300, u'n')));  // too long for the file system

TEST_F(ModuleFileTest, ModuleWhoseFieldWouldNotComeBackIsNotWritten) {
    FormModule module =
        named(QStringLiteral("m"), u8("1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT"));
    // A separator in the value would split the field when read back.
    module.steps[0].value = QStringLiteral("a|$|b");
    const ModuleWriteResult result = writeModuleFile(folder(), module);
    EXPECT_FALSE(result);
    // The reason is exactly the message findUnsavableField gives for the same module.
    EXPECT_EQ(result.reason, findUnsavableField(module)->message());
    EXPECT_TRUE(folderEntries(folder()).isEmpty());
}

TEST_F(ModuleFileTest, MissingModuleFolderFailsAndCreatesNothing) {
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EXPECT_FALSE(writeModuleFile(folder(), named(QStringLiteral("m"), u8("1|$|不支持|@|"))));
    // The write does not even make the Module folder again.
    EXPECT_TRUE(folderEntries(root()).isEmpty());
}

TEST_F(ModuleFileTest, SaveReplacesTheWholeFileOrLeavesItAsItWas) {
    const QString path = folder() + QStringLiteral("/m.wmk");
    const FormModule longer =
        named(QStringLiteral("m"), u8("1|$|不支持|@||$|填写|$|hello|$|name|$|user|$||$||$|INPUT"));
    const FormModule shorter = named(QStringLiteral("m"), u8("2|$|不支持|@|"));
    ASSERT_TRUE(writeModuleFile(folder(), longer));
    // Writing the shorter module over the longer one must leave no tail of the old bytes.
    ASSERT_TRUE(writeModuleFile(folder(), shorter));
    EXPECT_EQ(fileBytes(path), qg::text::toGbk(u8("2|$|不支持|@|")));

    // A full disk stops the write of the longer module part way.
    const QByteArray before = fileBytes(path);
    {
        // A file size limit equal to the current file's length, held for this block only; active()
        // checks that it took hold.
        const qg::testing::FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(writeModuleFile(folder(), longer));
    }
    // The old file stays byte for byte, and no temporary file remains beside it.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("m.wmk")});
}

TEST_F(ModuleFileTest, MissingFileCannotBeRead) {
    // A path with no file gives no text.
    EXPECT_FALSE(readModuleText(folder() + QStringLiteral("/none.wmk")).has_value());
}

}  // namespace
