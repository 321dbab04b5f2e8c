// The data tables of runs over a table: CSV text in its three encodings, quotes, refused tables, the
// {{column}} marks in step values and the result file.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include "common/gbk_text.h"
#include "modules/data_table.h"
#include "modules/table_run.h"
#include "utf8_text.h"

namespace {

using namespace qg::modules;
using qg::testing::u8;

// One CSV text with the column names and records it must yield.
struct ParseCase {
    const char* name;
    const char* text;
    QStringList columns;
    QList<QStringList> rows;
};

TEST(DataTableTest, ReadsCsvRecords) {
    // Cover CR LF, a lone CR and a missing final break. They also cover doubled quotes and line
    // breaks inside quoted fields, padding short rows with empty strings, and skipping blank
    // lines. Column names are trimmed but values are not, and a quote inside an unquoted field is
    // plain text.
    const QList<ParseCase> cases{
        {"Plain", "名称,价格\n苹果,3\n梨,4\n", {"名称", "价格"}, {{"苹果", "3"}, {"梨", "4"}}},
        {"CrLfAndNoFinalBreak", "a,b\r\n1,2\r\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"LoneCr", "a,b\r1,2\r", {"a", "b"}, {{"1", "2"}}},
        {"QuotedCommaQuoteAndBreak",
         "a,b\n\"x, y\",\"他说\"\"好\"\"\"\n\"第一行\r\n第二行\",z\n",
         {"a", "b"},
         {{"x, y", "他说\"好\""}, {"第一行\r\n第二行", "z"}}},
        {"QuotedEmptyAndEmptyFields", "a,b,c\n\"\",,\n", {"a", "b", "c"}, {{"", "", ""}}},
        {"ShortRowIsPadded", "a,b,c\n1\n", {"a", "b", "c"}, {{"1", "", ""}}},
        {"BlankLinesSkipped", "a\n\n1\n\n\n2\n", {"a"}, {{"1"}, {"2"}}},
        {"ColumnNamesTrimmedValuesKept", " a , b\n 1 ,2 \n", {"a", "b"}, {{" 1 ", "2 "}}},
        {"QuoteInsideUnquotedFieldIsText", "a\n5\"寸\n", {"a"}, {{"5\"寸"}}},
        {"HeaderOnly", "a,b\n", {"a", "b"}, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // parseDataTable takes text that is already decoded. It yields either a table or an error
        // message.
        const TableParse parse = parseDataTable(u8(c.text));
        // Stops this case before the table is dereferenced, and prints the parser's message.
        ASSERT_TRUE(parse.table) << parse.error.toStdString();
        EXPECT_EQ(parse.table->columns, c.columns);
        EXPECT_EQ(parse.table->rows, c.rows);
    }
}

TEST(DataTableTest, RefusesTablesItCannotReadRightWithTheLine) {
    const QList<QPair<const char*, const char*>> cases{
        {"", "数据表是空的：第一行应是列名"},
        {"\n\n", "数据表是空的：第一行应是列名"},
        {"a,b\n1,2\n3,\"open\n4,5\n", "数据表第3行的双引号没有配对"},
        {"a,b\n1,2\n3,4,5\n", "数据表第3行有3个值，多于2个列名（含逗号的值要放在双引号里）"},
        {"a,b\n\"1\n2\",x\n3,4,5\n", "数据表第4行有3个值，多于2个列名（含逗号的值要放在双引号里）"},
        {"名称, 名称\n1,2\n", "数据表的列名“名称”出现了不止一次"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const TableParse parse = parseDataTable(u8(text));
        EXPECT_FALSE(parse.table);
        EXPECT_EQ(parse.error, u8(error));
    }
}

// decodeTableText handles UTF-8 with or without its byte-order mark, and GBK. An empty input gives
// an empty string.
TEST(DataTableTest, DecodesUtf8WithOrWithoutMarkAndGbk) {
    const QString text = u8("名称,值\n张三,𠀀\n");
    // The test string holds a character outside the Basic Multilingual Plane.
    EXPECT_EQ(decodeTableText(text.toUtf8()), text);
    EXPECT_EQ(decodeTableText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    EXPECT_EQ(decodeTableText(qg::text::toGbk(text)), text);  // GB18030 keeps the character GBK lacks
    EXPECT_EQ(decodeTableText(QByteArray()), QString());
}

// Each record holds a comma, a quote, a CR LF, or a leading or trailing space, and must come back
// unchanged. This works because csvRecord quotes what needs quoting and values are never trimmed.
TEST(DataTableTest, RecordsReadBackAsWritten) {
    const QList<QStringList> records{
        {"plain", "", u8("中文")}, {"a,b", "say \"hi\"", "two\r\nlines"}, {" lead", "trail ", "\""}};
    for (const QStringList& fields : records) {
        SCOPED_TRACE(fields.join(u'|').toStdString());
        // The header line gives three columns, so each three-field record fits without padding or
        // refusal.
        const TableParse parse = parseDataTable(QStringLiteral("a,b,c\n") + csvRecord(fields));
        ASSERT_TRUE(parse.table) << parse.error.toStdString();
        ASSERT_EQ(parse.table->rows.size(), 1);
        EXPECT_EQ(parse.table->rows.at(0), fields);
    }
}

// A mark is {{column}}. Spaces inside the braces are ignored, an unknown column or single braces
// stay as text, and an inserted value is not scanned again.
TEST(TableRunTest, RowValuesGoIntoTheMarksOfFillAndSelectValues) {
    const DataTable table{{"名称", "序号", "说明"}, {{"苹果", "2", "a{{序号}}b"}}};
    const QStringList& row = table.rows.at(0);
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"{{名称}}", "苹果"},
        {"买{{ 名称 }}，共{{序号}}个", "买苹果，共2个"},
        {"{{说明}}", "a{{序号}}b"},  // a value is put in once, never searched for marks again
        {"{{没有}}", "{{没有}}"},
        {"{名称}", "{名称}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(withRowValues(u8(c.value), table, row), u8(c.expected));
    }
    // The fields in order are operation, value, identifier kind, identifier, two regex boxes, and
    // tag.
    const QList<ModuleStep> steps{{u8("填写"), u8("{{名称}}"), "name", "title", {}, {}, "INPUT"},
                                  {u8("选择"), u8("{{序号}}"), "name", "n", {}, {}, "SELECT"},
                                  {u8("点击"), u8("{{名称}}"), "id", "{{名称}}", {}, {}, "INPUT"}};
    // Only the value of steps that take one is filled. The third step keeps even its "{{名称}}"
    // identifier untouched.
    const QList<ModuleStep> filled = stepsForRow(steps, table, row);
    EXPECT_EQ(filled.at(0).value, u8("苹果"));
    EXPECT_EQ(filled.at(1).value, u8("2"));
    EXPECT_EQ(filled.at(2), steps.at(2));  // a click takes no value
}

// An empty string means the module can run over the table. The step number in the column message
// counts from 1.
TEST(TableRunTest, AModuleThatNamesAMissingColumnOrDoesNothingIsRefused) {
    const DataTable table{{"名称"}, {{"x"}}};
    const ModuleStep fill{u8("填写"), u8("{{名称}}"), "name", "t", {}, {}, "INPUT"};
    const ModuleStep unknown{u8("填写"), u8("{{价格}}元"), "name", "p", {}, {}, "INPUT"};
    // This step has no operation. On its own it is reported as having no executable steps, not as
    // naming the missing column.
    const ModuleStep none{{}, u8("{{价格}}"), "name", "p", {}, {}, "INPUT"};
    EXPECT_EQ(tableRunProblem({fill}, table), QString());
    EXPECT_EQ(tableRunProblem({fill, unknown}, table), u8("第2步的值引用了数据表中没有的列“价格”"));
    EXPECT_EQ(tableRunProblem({none}, table), u8("模块没有可执行的步骤"));
    EXPECT_EQ(tableRunProblem({}, table), u8("模块没有可执行的步骤"));
}

TEST(TableRunTest, TheResultFileHasEachRowsOutcomeAndValues) {
    const DataTable table{{"名称", "备注"}, {{"苹果", "a,b"}, {"梨", ""}, {"桃", "x"}}};
    // Results are given as row number, success and reason. Row 3 has no result, so it is absent
    // from the file read back below.
    const QByteArray bytes = resultTableBytes(
        table, {{1, true, {}}, {2, false, u8("第2步：网页上没有找到 id 为“x”的 INPUT 元素")}});
    // The file starts with the UTF-8 byte-order mark, which decodeTableText strips.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const TableParse parse = parseDataTable(decodeTableText(bytes));
    ASSERT_TRUE(parse.table) << parse.error.toStdString();
    // Row number, outcome and reason come first, followed by the table's own columns. "a,b"
    // survives because csvRecord quotes it.
    EXPECT_EQ(parse.table->columns,
              (QStringList{u8("行号"), u8("结果"), u8("原因"), u8("名称"), u8("备注")}));
    EXPECT_EQ(parse.table->rows,
              (QList<QStringList>{
                  {"1", u8("成功"), "", u8("苹果"), "a,b"},
                  {"2", u8("失败"), u8("第2步：网页上没有找到 id 为“x”的 INPUT 元素"), u8("梨"), ""}}));
    // A path is the folder, then the module name, then ".csv" or ".result.csv".
    EXPECT_EQ(dataTablePath("/m", u8("发帖")), u8("/m/发帖.csv"));
    EXPECT_EQ(resultTablePath("/m", u8("发帖")), u8("/m/发帖.result.csv"));
}

}  // namespace
