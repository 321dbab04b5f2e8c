// The query address of one name and how the HTTP routine splits a URL.
#include <gtest/gtest.h>

#include "scanner/query_url.h"
#include "scanner/url_parts.h"

namespace {

using namespace qg::scanner;

// Each TLD given to tldParameters appears in list order as tld%5B%5D=..., with the brackets of
// "tld[]" percent-escaped. In every case here the two image12 fields close the query, and the host
// goes in with its port as given.
TEST(QueryUrlTest, NameThenTldsInTheGivenOrderThenTheImageFields) {
    EXPECT_EQ(
        queryUrl(QStringLiteral("127.0.0.1:8080"), QStringLiteral("abc"),
                 tldParameters({QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("net.cn")})),
        QStringLiteral("http://127.0.0.1:8080/domain/search.php?checkAvail2=1&domainToCheck=abc"
                       "&tld%5B%5D=com&tld%5B%5D=net&tld%5B%5D=net.cn&image12.x=6&image12.y=13"));
}

// An empty list from tldParameters adds nothing, so the image fields follow the name directly. A
// host without a port is taken as it stands.
TEST(QueryUrlTest, NoTldTickedLeavesTheNameBeforeTheImageFields) {
    EXPECT_EQ(queryUrl(QStringLiteral("www.net.cn"), QStringLiteral("x-1"), tldParameters({})),
              QStringLiteral("http://www.net.cn/domain/search.php?checkAvail2=1&domainToCheck=x-1"
                             "&image12.x=6&image12.y=13"));
}

// As written: no case change, no trimming, escapes kept; only what a URL cannot carry is escaped.
TEST(QueryUrlTest, TheNameGoesInAsWritten) {
    // Each row pairs a typed name with the text expected after domainToCheck=. The third argument
    // is an empty QString in place of tldParameters, so no tld fields appear. Traced: "%41" stays
    // because it is already an escape, while "50%" becomes "50%25" because its percent has no two
    // hex digits after it. "&" stays raw, although it then splits the query.
    const struct {
        const char16_t* name;
        const char* inUrl;
    } cases[] = {
        {u"Ab&c", "Ab&c"}, {u"%41", "%41"},   {u" a b ", "%20a%20b%20"}, {u"中文", "%E4%B8%AD%E6%96%87"},
        {u"a#b", "a%23b"}, {u"50%", "50%25"},
    };
    for (const auto& [name, inUrl] : cases) {
        EXPECT_EQ(queryUrl(QStringLiteral("h"), QString::fromUtf16(name), QString()),
                  QStringLiteral("http://h/domain/search.php?checkAvail2=1&domainToCheck=") +
                      QLatin1String(inUrl) + QStringLiteral("&image12.x=6&image12.y=13"));
    }
}

// One URL with what each routine should give for it: UrlHost keeping and dropping the port,
// UrlPath, and UrlPort as an int.
struct UrlCase {
    const char* url;
    const char* hostWithPort;
    const char* hostWithoutPort;
    const char* path;
    int port;
};

class UrlPartsTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPartsTest, SplitsHostPathAndPort) {
    const UrlCase& c = GetParam();
    const QString url = QString::fromUtf8(c.url);
    // The second argument of UrlHost chooses whether the ":port" text stays on the host.
    EXPECT_EQ(UrlHost(url, true), QString::fromUtf8(c.hostWithPort));
    EXPECT_EQ(UrlHost(url, false), QString::fromUtf8(c.hostWithoutPort));
    EXPECT_EQ(UrlPath(url), QString::fromUtf8(c.path));
    EXPECT_EQ(UrlPort(url), c.port);
}

// Traced rules: with no port the result is 80, and with no path it is "/". The host is lowercased
// but the path keeps its case. "host:" gives 80, "host:12ab" reads only the leading digits as 12,
// and "host:70000" gives -1, while the host-with-port column keeps the raw text after the colon. A
// URL without a scheme splits the same way, and the empty string gives an empty host, "/" and 80.
INSTANTIATE_TEST_SUITE_P(
    Urls, UrlPartsTest,
    ::testing::Values(
        UrlCase{"http://www.example.com/a/b?x=1", "www.example.com", "www.example.com", "/a/b?x=1", 80},
        UrlCase{"http://host:8080/p", "host:8080", "host", "/p", 8080},
        UrlCase{"http://WWW.Example.COM:81/Path", "www.example.com:81", "www.example.com", "/Path", 81},
        UrlCase{"http://example.com", "example.com", "example.com", "/", 80},
        UrlCase{"http://example.com:8080", "example.com:8080", "example.com", "/", 8080},
        UrlCase{"example.com/x", "example.com", "example.com", "/x", 80},
        // A host that also stands inside "http" is still found after the scheme.
        UrlCase{"http://t/x", "t", "t", "/x", 80}, UrlCase{"http://p:99/", "p:99", "p", "/", 99},
        UrlCase{"http://host:/x", "host:", "host", "/x", 80},
        UrlCase{"http://host:12ab/x", "host:12ab", "host", "/x", 12},
        UrlCase{"http://host:70000/x", "host:70000", "host", "/x", -1}, UrlCase{"", "", "", "/", 80},
        // "İ" (U+0130) lowercases to two characters, "i" and a combining dot: the path is still found.
        UrlCase{"http://İ.com/a?b=İ", "i̇.com", "i̇.com", "/a?b=İ", 80},
        UrlCase{"http://wwwİ.example.com:8080/p/q", "wwwi̇.example.com:8080", "wwwi̇.example.com", "/p/q",
                8080},
        UrlCase{"İİ/x", "i̇i̇", "i̇i̇", "/x", 80}, UrlCase{"http://hostİ", "hosti̇", "hosti̇", "/", 80}));

}  // namespace
