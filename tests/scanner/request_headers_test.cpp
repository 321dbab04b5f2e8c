// The header text the HTTP routine sends: what it adds, in which order, and when it adds nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "scanner/curl_header_list.h"
#include "scanner/request_headers.h"

namespace {

using namespace qg::scanner;

// The Accept line the routine adds by default, with its CRLF ending.
const QString kAccept = QStringLiteral(
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n");

// A case is the caller's extra header text, whether the request is a POST, the length of its data,
// and the full header text expected back.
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

// The cases show the order: the caller's lines come first, then the missing defaults Accept,
// Referer and Accept-Language. A caller's header with the same name, in any case, stops the
// default from being added. A POST adds the form Content-Type and the Content-Length only when it
// has data. A caller's own Content-Type stays in front and is not added twice, while the
// Content-Length is still added after the defaults.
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

// A line with no colon, or with nothing before the colon, is dropped. The value is everything
// after the first colon with the space trimmed, so "B:2" works, and "C: x: y" keeps its second
// colon.
TEST(HeaderFieldsTest, SplitsLinesInOrderAndSkipsLinesWithoutName) {
    const auto fields = headerFields(QStringLiteral("A: 1\r\nnot a header\r\n: empty\r\nB:2\r\nC: x: y\r\n"));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(0), qMakePair(QByteArray("A"), QByteArray("1")));
    EXPECT_EQ(fields.at(1), qMakePair(QByteArray("B"), QByteArray("2")));
    EXPECT_EQ(fields.at(2), qMakePair(QByteArray("C"), QByteArray("x: y")));
}

// A bare \n also ends a line, so "Injected" becomes a field of its own. A lone \r inside a value
// is removed, which turns "2\r3" into "23".
TEST(HeaderFieldsTest, NoLineBreakReachesAValue) {
    const auto fields = headerFields(QStringLiteral("A: 1\nInjected: yes\r\nB: 2\r3\r\n"));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(1).first, QByteArray("Injected"));
    EXPECT_EQ(fields.at(2).second, QByteArray("23"));
}

// The lines handed to curl, and the same list used again for the next request: only the Referer follows the
// request; other arguments give a list of their own.
struct CurlListCase {
    const char* name;
    const char* extra;
    bool post;
    bool hasBody;
    // The expected curl list for the first call. On the later call only the Referer line made from
    // the target is swapped.
    QList<QByteArray> expected;  // for the target "http://h/1"; "Referer: http://h/1" is then ours
};

class CurlHeaderListTest : public ::testing::TestWithParam<CurlListCase> {};

// The User-Agent line that is added when the caller gives none.
const QByteArray kAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// kAccept without its CRLF, since the entries of a curl list carry no line ending.
const QByteArray kAcceptLine = kAccept.toLatin1().chopped(2);

// Copies each entry of the curl_slist into a QByteArray so that whole lists can be compared.
QList<QByteArray> listed(curl_slist* list) {
    QList<QByteArray> lines;
    for (; list; list = list->next) {
        lines.append(QByteArray(list->data));
    }
    return lines;
}

TEST_P(CurlHeaderListTest, GivesTheLinesAndFollowsTheTarget) {
    const CurlListCase& c = GetParam();
    // The same list object is used for every call below, which is what the case checks.
    CurlHeaderList list;
    const QString extra = QString::fromUtf8(c.extra);
    EXPECT_EQ(listed(list.lines(extra, "http://h/1", c.post, c.hasBody, "gzip")), c.expected);

    // Asked again for a new target with the same arguments, the list is expected to differ only in
    // the Referer line.
    QList<QByteArray> next = c.expected;
    std::replace(next.begin(), next.end(), QByteArray("Referer: http://h/1"),
                 QByteArray("Referer: http://h/2?q=%41"));
    EXPECT_EQ(listed(list.lines(extra, "http://h/2?q=%41", c.post, c.hasBody, "gzip")), next);

    // A request of another kind next: its own lines, not the last request's.
    CurlHeaderList fresh;
    // A list built fresh for different arguments is the reference. The reused list must give the
    // same lines for those arguments, and then give the first lines again when the first arguments
    // come back.
    const QList<QByteArray> other =
        listed(fresh.lines(QStringLiteral("X-Other: 1\r\n"), "http://h/3", false, false, "gzip"));
    EXPECT_EQ(listed(list.lines(QStringLiteral("X-Other: 1\r\n"), "http://h/3", false, false, "gzip")),
              other);
    EXPECT_EQ(listed(list.lines(extra, "http://h/1", c.post, c.hasBody, "gzip")), c.expected);
}

// By default the order is User-Agent, Accept-Encoding from the argument, Accept, Referer,
// Accept-Language, and then "Expect:". In libcurl, a header given with nothing after the colon
// stops curl from sending its own header of that name, and "Name;" sends that header with an empty
// value. That is why an empty POST adds "Content-Type:", and why "X-Empty:" from the caller
// becomes "X-Empty;". A caller's "Referer:mine" is written back as "Referer: mine", but the
// default Referer is still added after it, and only that default follows the target.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurlHeaderListTest,
    ::testing::Values(CurlListCase{"Get",
                                   "",
                                   false,
                                   false,
                                   {kAgent, "Accept-Encoding: gzip", kAcceptLine, "Referer: http://h/1",
                                    "Accept-Language: zh-cn", "Expect:"}},
                      CurlListCase{"OwnRefererAgentAndCoding",
                                   "referer: mine\r\nuser-agent: me\r\nAccept-Encoding: br\r\n",
                                   false,
                                   false,
                                   {"referer: mine", "user-agent: me", "Accept-Encoding: br", kAcceptLine,
                                    "Accept-Language: zh-cn", "Expect:"}},
                      CurlListCase{"RefererWithoutSpaceIsNotOurs",
                                   "Referer:mine\r\n",
                                   false,
                                   false,
                                   {kAgent, "Accept-Encoding: gzip", "Referer: mine", kAcceptLine,
                                    "Referer: http://h/1", "Accept-Language: zh-cn", "Expect:"}},
                      CurlListCase{"PostWithBody",
                                   "",
                                   true,
                                   true,
                                   {kAgent, "Accept-Encoding: gzip", kAcceptLine, "Referer: http://h/1",
                                    "Accept-Language: zh-cn",
                                    "Content-Type: application/x-www-form-urlencoded", "Expect:"}},
                      CurlListCase{"EmptyPostHasNoType",
                                   "",
                                   true,
                                   false,
                                   {kAgent, "Accept-Encoding: gzip", kAcceptLine, "Referer: http://h/1",
                                    "Accept-Language: zh-cn", "Expect:", "Content-Type:"}},
                      CurlListCase{"EmptyValueBecomesSemicolon",
                                   "X-Empty:\r\n",
                                   false,
                                   false,
                                   {kAgent, "Accept-Encoding: gzip", "X-Empty;", kAcceptLine,
                                    "Referer: http://h/1", "Accept-Language: zh-cn", "Expect:"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
