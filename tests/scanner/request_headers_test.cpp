// The header text the HTTP routine sends: what it adds, in which order, and when it adds nothing.
#include <gtest/gtest.h>

#include "scanner/request_headers.h"

namespace {

using namespace qg::scanner;

const QString kAccept = QStringLiteral(
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n");

struct HeaderCase {
    const char* name;
    const char* extra;
    bool post;
    qsizetype postLength;
    QString expected;
};

class RequestHeadersTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RequestHeadersTest, CompletesTheHeaderText) {
    const HeaderCase& c = GetParam();
    EXPECT_EQ(completeRequestHeaders(QString::fromUtf8(c.extra), QStringLiteral("http://h/p?q=1"), c.post,
                                     c.postLength),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeadersTest,
    ::testing::Values(
        HeaderCase{"NoExtraHeaders", "", false, 0,
                   kAccept + "Referer: http://h/p?q=1\r\nAccept-Language: zh-cn\r\n"},
        HeaderCase{"AcceptInLowerCaseIsKept", "accept: text/html\r\n", false, 0,
                   "accept: text/html\r\nReferer: http://h/p?q=1\r\nAccept-Language: zh-cn\r\n"},
        HeaderCase{"AllThreeGiven", "Referer: r\r\nACCEPT-LANGUAGE: en\r\nAccept: */*\r\n", false, 0,
                   "Referer: r\r\nACCEPT-LANGUAGE: en\r\nAccept: */*\r\n"},
        HeaderCase{"PostWithData", "", true, 7,
                   kAccept + "Referer: http://h/p?q=1\r\nAccept-Language: zh-cn\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n"},
        HeaderCase{"PostWithOwnContentType", "content-type: text/plain\r\n", true, 3,
                   "content-type: text/plain\r\n" + kAccept +
                       "Referer: http://h/p?q=1\r\nAccept-Language: zh-cn\r\nContent-Length: 3\r\n"},
        HeaderCase{"PostWithoutData", "", true, 0,
                   kAccept + "Referer: http://h/p?q=1\r\nAccept-Language: zh-cn\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderFieldsTest, SplitsLinesInOrderAndSkipsLinesWithoutName) {
    const auto fields = headerFields(QStringLiteral("A: 1\r\nnot a header\r\n: empty\r\nB:2\r\nC: x: y\r\n"));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(0), qMakePair(QByteArray("A"), QByteArray("1")));
    EXPECT_EQ(fields.at(1), qMakePair(QByteArray("B"), QByteArray("2")));
    EXPECT_EQ(fields.at(2), qMakePair(QByteArray("C"), QByteArray("x: y")));
}

TEST(HeaderFieldsTest, NoLineBreakReachesAValue) {
    const auto fields = headerFields(QStringLiteral("A: 1\nInjected: yes\r\nB: 2\r3\r\n"));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(1).first, QByteArray("Injected"));
    EXPECT_EQ(fields.at(2).second, QByteArray("23"));
}

}  // namespace
