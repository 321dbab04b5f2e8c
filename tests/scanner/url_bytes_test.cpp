// The bytes of a request target: escapes kept, only what a URL cannot carry changed.
#include <gtest/gtest.h>

#include <QString>

#include "scanner/url_bytes.h"

namespace {

using qg::scanner::urlBytes;

// One row: the row's name, the input text, whether '#' must be escaped, and the exact bytes
// expected.
struct UrlBytesCase {
    const char* name;
    const char16_t* text;
    bool encodeHash;
    QByteArray bytes;
};

class UrlBytesTest : public ::testing::TestWithParam<UrlBytesCase> {};

TEST_P(UrlBytesTest, ChangesOnlyWhatAUrlCannotCarry) {
    // The whole QByteArray is compared, so case matters: kept escapes such as "%2f" must not be
    // re-cased.
    EXPECT_EQ(urlBytes(QString::fromUtf16(GetParam().text), GetParam().encodeHash), GetParam().bytes);
}

// The lambda turns each row's name into the instance's name, so names must stay unique and be
// valid test identifiers. "HashInAName" and "HashInAUrl" differ only in encodeHash, which decides
// whether '#' becomes "%23" or is kept. In "LonePercent", "%4-", "%g1" and a trailing "%" each
// have a percent without two hex digits after it, so each becomes "%25".
INSTANTIATE_TEST_SUITE_P(
    Texts, UrlBytesTest,
    ::testing::Values(UrlBytesCase{"EscapesStay", u"%41%2f%7E", true, "%41%2f%7E"},
                      UrlBytesCase{"PlainNameStays", u"a-b.c_d~9", true, "a-b.c_d~9"},
                      UrlBytesCase{"QueryPunctuationStays", u"a&b=c/d?e:f@g!h$i'j(k)l*m+n,o;p", true,
                              "a&b=c/d?e:f@g!h$i'j(k)l*m+n,o;p"},
                      UrlBytesCase{"ChineseAsUtf8Escapes", u"中文", true, "%E4%B8%AD%E6%96%87"},
                      UrlBytesCase{"SpaceAndControls", u"a b\tc\r\n", true, "a%20b%09c%0D%0A"},
                      UrlBytesCase{"UnsafeAscii", u"\"<>\\^`{|}", true, "%22%3C%3E%5C%5E%60%7B%7C%7D"},
                      UrlBytesCase{"LonePercent", u"100%-%4-%g1-%", true, "100%25-%254-%25g1-%25"},
                      UrlBytesCase{"HashInAName", u"a#b", true, "a%23b"},
                      UrlBytesCase{"HashInAUrl", u"/p?q#f", false, "/p?q#f"}, UrlBytesCase{"Empty", u"", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
