// The text side of saved logins: which domains may name a cookie-set file, how a page's cookie string is
// cleaned and completed with the cookies scripts cannot see, and how logging out rewrites a piece.
#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <QPair>
#include <optional>

#include "accounts/cookie_set_path.h"
#include "accounts/cookie_text.h"

namespace {

using namespace qg::accounts;

// One domain, and whether isCookieSetDomain must accept it; an accepted domain must also give a
// file path and a refused one an empty path.
struct DomainCase {
    const char* domain;
    bool accepted;
};

class CookieSetDomainTest : public ::testing::TestWithParam<DomainCase> {};

TEST_P(CookieSetDomainTest, OnlyHostNamesAndAddressesNameAFile) {
    const QString domain = QString::fromUtf8(GetParam().domain);
    EXPECT_EQ(isCookieSetDomain(domain), GetParam().accepted);
    const QString path = cookieSetPath(QStringLiteral("/data/Cook"), domain);
    if (GetParam().accepted) {
        EXPECT_EQ(path, QStringLiteral("/data/Cook/") + domain + QStringLiteral(".cok"));
    } else {
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
    }
}

// The accepted domains are dotted names, an IPv4 address, a hyphenated name, an "xn--" label, a
// single label and a bracketed IPv6 address. The refused ones cover dot-only names, both kinds of
// path separator, an empty label, a leading or trailing dot, a space, a non-ASCII label, a colon
// outside brackets, a bracketed non-address, and a bracketed address followed by a path.
INSTANTIATE_TEST_SUITE_P(
    Domains, CookieSetDomainTest,
    ::testing::Values(DomainCase{"www.example.com", true}, DomainCase{"127.0.0.1", true},
                      DomainCase{"my-site.example", true}, DomainCase{"xn--fiqs8s.cn", true},
                      DomainCase{"localhost", true}, DomainCase{"[::1]", true},
                      // about:blank and local files have no domain.
                      DomainCase{"", false}, DomainCase{".", false}, DomainCase{"..", false},
                      DomainCase{"../system", false}, DomainCase{"a/b", false}, DomainCase{"a\\b", false},
                      DomainCase{"a..b", false}, DomainCase{".example.com", false},
                      DomainCase{"example.com.", false}, DomainCase{"exa mple.com", false},
                      DomainCase{"例子.cn", false}, DomainCase{"a:b", false}, DomainCase{"[not-v6]", false},
                      DomainCase{"[::1]/../x", false}));

// cookieStoreTakes lets tab, quote and backslash through. It refuses other control characters,
// line breaks and 0x7F in the name or the value, and it caps name plus value at 4096 UTF-8 bytes.
TEST(CookieTextTest, TheStoreTakesNoControlCharacterAndNoPairOver4096Bytes) {
    struct Case {
        const char* label;
        QString name;
        QString value;
        bool taken;
    };
    // "n" plus 4095 "x" is 4096 bytes and is taken, while 4096 "x" makes 4097 bytes and is
    // refused. U+4E2D takes three bytes, so 1365 of them plus "n" make 4096 bytes and 1366 make
    // 4099.
    const Case cases[] = {
        {"plain", "sid", "abc", true},
        {"empty value", "sid", "", true},
        {"quote and backslash", "q", "it's\\x", true},
        {"tab", "t", "a\tb", true},
        {"control character", "c", QStringLiteral("a") + QChar(1), false},
        {"line break", "c", "a\nb", false},
        {"delete", "c", QStringLiteral("a") + QChar(0x7F), false},
        {"control in the name", QStringLiteral("n") + QChar(2), "v", false},
        {"4096 bytes together", "n", QString(4095, u'x'), true},
        {"4097 bytes together", "n", QString(4096, u'x'), false},
        {"Chinese counted in bytes", "n", QString(1365, QChar(0x4E2D)), true},  // 1 + 4095 bytes
        {"Chinese over", "n", QString(1366, QChar(0x4E2D)), false},
    };
    for (const Case& c : cases) {
        // The label is streamed into the failure message so that a failing row names itself.
        EXPECT_EQ(qg::accounts::cookieStoreTakes(c.name, c.value), c.taken) << c.label;
    }
}

TEST(CookieTextTest, PageCookieStringLosesSpacesAndLineBreaksAndSplitsAtSemicolons) {
    // Spaces, CR and LF are removed everywhere, even inside a value, so "x y" becomes "xy".
    const QString cleaned = cleanCookieString(QStringLiteral("a=1; b = 2;\r\nc=x y"));
    EXPECT_EQ(cleaned, QStringLiteral("a=1;b=2;c=xy"));
    // Empty pieces from a leading, doubled or trailing semicolon are dropped.
    EXPECT_EQ(splitCookieString(QStringLiteral(";a=1;;b=2;")), (QStringList{"a=1", "b=2"}));
    // The name ends at the first "=", so the value may itself hold "=", and a piece without "="
    // has an empty name.
    EXPECT_EQ(cookieName(QStringLiteral("tok=a=b")), QStringLiteral("tok"));
    EXPECT_EQ(cookieValue(QStringLiteral("tok=a=b")), QStringLiteral("a=b"));
    EXPECT_TRUE(cookieName(QStringLiteral("plain")).isEmpty());
}

// Sets only the name, the value and the HttpOnly flag, with no domain or path.
QNetworkCookie cookie(const char* name, const char* value, bool httpOnly) {
    QNetworkCookie made(name, value);
    made.setHttpOnly(httpOnly);
    return made;
}

// withHiddenCookies appends the stored HttpOnly cookies after the page string, cleaned the same
// way ("x y" becomes "xy"). The ordinary "lang" is never added, and "semi" is left out because its
// ";" would split the string.
TEST(CookieTextTest, HiddenCookiesAreAppendedOnceAndScriptVisibleOnesAreNotRepeated) {
    const QList<QNetworkCookie> stored = {cookie("lang", "zh", false), cookie("sid", "S1", true),
                                          cookie("auth", "x y", true), cookie("semi", "a;b", true)};
    // The ordinary cookie is already in the page's string; a value with ";" could not be read back.
    EXPECT_EQ(withHiddenCookies(QStringLiteral("lang=zh"), stored), QStringLiteral("lang=zh;sid=S1;auth=xy"));
    // With an empty page string the result has no leading ";".
    EXPECT_EQ(withHiddenCookies(QString(), {cookie("sid", "S1", true)}), QStringLiteral("sid=S1"));
    // A hidden cookie the page string already carries is not appended a second time.
    EXPECT_EQ(withHiddenCookies(QStringLiteral("sid=S1"), {cookie("sid", "S1", true)}),
              QStringLiteral("sid=S1"));
    EXPECT_TRUE(withHiddenCookies(QString(), {cookie("lang", "zh", false)}).isEmpty());
}

struct LogOutCase {
    const char* piece;
    const char* blanked;  // nullptr: the piece is skipped
};

class LogOutPieceTest : public ::testing::TestWithParam<LogOutCase> {};

// logOutPiece keeps the text through the last "=" before the first "&", so "tok=a=b=c" gives
// "tok=a=b=" and "a=b&c=d" gives "a=". A piece with no "=", or one that starts with "=", gives
// nullopt and is skipped.
TEST_P(LogOutPieceTest, KeepsTheTextUpToTheLastEqualsBeforeAnyAmpersand) {
    const std::optional<QString> blanked = logOutPiece(QString::fromUtf8(GetParam().piece));
    if (GetParam().blanked == nullptr) {
        EXPECT_FALSE(blanked.has_value()) << blanked.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(blanked.has_value());
        EXPECT_EQ(*blanked, QString::fromUtf8(GetParam().blanked));
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, LogOutPieceTest,
                         ::testing::Values(LogOutCase{"sid=abc", "sid="}, LogOutCase{"tok=a=b=c", "tok=a=b="},
                                           LogOutCase{"a=b&c=d", "a="}, LogOutCase{"empty=", "empty="},
                                           LogOutCase{"plain", nullptr}, LogOutCase{"=x", nullptr},
                                           LogOutCase{"名=值", "名="}));

// A saved login seeding a fresh profile: the ordinary profile's cookie of the same name lends its flags.
TEST(CookieTextTest, SeededCookiesTakeTheFlagsOfTheSameSitesCookies) {
    // The stored "sid" is HttpOnly on "/app"; its seeded copy must take both of these flags but
    // must not take its host-only domain.
    QNetworkCookie hidden("sid", "old");
    hidden.setHttpOnly(true);
    hidden.setPath(QStringLiteral("/app"));
    hidden.setDomain(QStringLiteral("a.example"));  // host-only as the store reports it
    QNetworkCookie wide("wide", "old");
    wide.setDomain(QStringLiteral(".a.example"));

    // Six pieces give four cookies in the string's order: "bad\x01" is dropped for its control
    // character and "noequals" for having no name, while "empty=" stays with an empty value.
    const QList<QNetworkCookie> seeded =
        seedCookies(QStringLiteral("user=alice;sid=s1;wide=w1;bad\x01=x;noequals;empty="), {hidden, wide});
    ASSERT_EQ(seeded.size(), 4);
    EXPECT_EQ(seeded.at(0).name(), "user");
    EXPECT_EQ(seeded.at(0).value(), "alice");
    // "user" has no stored namesake, so it gets the defaults: not HttpOnly, path "/" and no
    // domain.
    EXPECT_FALSE(seeded.at(0).isHttpOnly());
    EXPECT_EQ(seeded.at(0).path(), QStringLiteral("/"));
    EXPECT_TRUE(seeded.at(0).domain().isEmpty());
    EXPECT_EQ(seeded.at(1).value(), "s1");
    EXPECT_TRUE(seeded.at(1).isHttpOnly());
    EXPECT_EQ(seeded.at(1).path(), QStringLiteral("/app"));
    EXPECT_TRUE(seeded.at(1).domain().isEmpty());
    // A stored dotted domain, unlike a host-only one, is carried over.
    EXPECT_EQ(seeded.at(2).domain(), QStringLiteral(".a.example"));
    EXPECT_EQ(seeded.at(3).name(), "empty");
    EXPECT_TRUE(seeded.at(3).value().isEmpty());
    // An empty login string seeds nothing, whatever the store holds.
    EXPECT_TRUE(seedCookies(QString(), {hidden}).isEmpty());
}

// name labels the generated test, saved is the stored login string, and held is what the browser's
// store holds.
struct FollowCase {
    const char* name;
    const char* saved;
    QList<QPair<QByteArray, QByteArray>> held;
    std::optional<const char*> followed;  // nothing: the saved entry stays
};

class FollowedLoginTest : public ::testing::TestWithParam<FollowCase> {};

// followedLogin returns a rewritten string only when a held cookie whose name is already in the
// saved string has a new value that is non-empty and free of ";" and spaces. Only that piece's
// value changes, and every other piece, even one without a name, stays where it is.
TEST_P(FollowedLoginTest, OnlyANewNonEmptyValueOfASavedNameIsFollowed) {
    QList<QNetworkCookie> held;
    for (const auto& [name, value] : GetParam().held) {
        held << QNetworkCookie(name, value);
    }
    const std::optional<QString> followed = followedLogin(QString::fromUtf8(GetParam().saved), held);
    ASSERT_EQ(followed.has_value(), GetParam().followed.has_value());
    if (followed) {
        EXPECT_EQ(*followed, QString::fromUtf8(*GetParam().followed));
    }
}

// The last argument names each instance after its name field, so a failure reports, for example,
// "renewed" instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Logins, FollowedLoginTest,
    ::testing::Values(
        FollowCase{"renewed", "user=alice;sid=s1", {{"sid", "s2"}, {"user", "alice"}}, "user=alice;sid=s2"},
        FollowCase{"unchanged", "user=alice;sid=s1", {{"sid", "s1"}, {"user", "alice"}}, std::nullopt},
        FollowCase{"loggedOutEmpty", "user=alice;sid=s1", {{"sid", ""}, {"user", ""}}, std::nullopt},
        FollowCase{"notHeld", "user=alice;sid=s1", {}, std::nullopt},
        FollowCase{"otherNamesIgnored", "sid=s1", {{"tracker", "t"}}, std::nullopt},
        FollowCase{"valueWithSemicolonRefused", "sid=s1", {{"sid", "a;b"}}, std::nullopt},
        FollowCase{"valueWithSpaceRefused", "sid=s1", {{"sid", "a b"}}, std::nullopt},
        FollowCase{"piecesWithoutNameKept", "junk;sid=s1", {{"sid", "s2"}}, "junk;sid=s2"},
        FollowCase{"empty", "", {{"sid", "s2"}}, std::nullopt}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

}  // namespace
