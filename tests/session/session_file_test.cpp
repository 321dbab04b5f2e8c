// The session file without windows: what it keeps, what comes back, and what is no session file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "session/session_file.h"

namespace qg::session {
inline void PrintTo(const SessionTab& tab, std::ostream* out) {
    *out << '{' << tab.address.toStdString() << " | " << tab.identityDomain.toStdString() << " | "
         << tab.identityUser.toStdString() << '}';
}
}  // namespace qg::session

namespace qg::session {
namespace {

TEST(SessionFile, KeepsTheAddressesInTabOrderWithoutBlankTabs) {
    const QStringList addresses = {"http://a.example/x?q=%E4%BD%A0", "about:blank", "", "http://b.example/"};
    EXPECT_EQ(parseSession(buildSession(addresses)),
              QStringList({"http://a.example/x?q=%E4%BD%A0", "http://b.example/"}));
    // An address with a line break in it cannot become two tabs.
    EXPECT_EQ(parseSession(buildSession({"http://a.example/\nhttp://evil.example/"})).size(), 1);
}

TEST(SessionFile, AddressesComeBackExactly) {
    const QStringList addresses = {
        QStringLiteral("http://a.example/a%20%20b"),
        QStringLiteral("http://a.example/x\u3000y?q=\u3000"),       // full-width spaces, decoded
        QStringLiteral("http://a.example/x\u00a0y\u00a0"),          // no-break spaces, one at the end
        QStringLiteral("http://a.example/%E3%80%80%C2%A0?q=a+b "),  // a plain space at the end
        QStringLiteral(" http://a.example/\t"),
    };
    EXPECT_EQ(parseSession(buildSession(addresses)), addresses);
    // A file written elsewhere with CR LF line ends.
    EXPECT_EQ(parseSession("quillgate-session 1\r\nhttp://a.example/a%20%20b\r\n"),
              QStringList{"http://a.example/a%20%20b"});
}

TEST(SessionFile, BytesOfAnotherKindHoldNoAddresses) {
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("http://a.example/\n"), QByteArray("\xff\xfe garbage")}) {
        EXPECT_TRUE(parseSession(bytes).isEmpty()) << bytes.toStdString();
    }
}

TEST(SessionFile, WrittenWholeAndReadBackAndAMissingFileIsNone) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("session.txt");
    EXPECT_TRUE(readLeftBehindSession(path).isEmpty());
    ASSERT_TRUE(writeSession(path, {"http://a.example/", "http://b.example/"}));
    ASSERT_TRUE(writeSession(path, {"http://c.example/"}));
    EXPECT_EQ(readLeftBehindSession(path), QStringList({"http://c.example/"}));
    EXPECT_FALSE(writeSession(QDir(dir.path()).filePath("gone/session.txt"), {"http://a.example/"}));
}

// Identity tabs keep whose they are; ordinary tabs with tabs in their addresses are not mistaken for them.
TEST(SessionFile, IdentityTabsComeBackAsTheSameUsers) {
    const QList<SessionTab> tabs = {
        {"http://a.example/", "a.example", "alice"},
        {"http://a.example/x", "", ""},
        {"http://a.example/y", "a.example", QStringLiteral("张 三\t%;=")},  // any name, encoded
        {"http://a.example/\t", "", ""},                                    // a tab of its own at the end
        {"http://a.example/\tb\tc", "", ""},                                // ... and two inside
        {"http://a.example/\t", "a.example", "bob"},
        {"about:blank", "a.example", "carol"},  // a blank tab is left out, identity or not
    };
    const QList<SessionTab> expected = tabs.mid(0, 6);
    EXPECT_EQ(parseSessionTabs(buildSessionTabs(tabs)), expected);
    // The plain reading gives the addresses alone.
    QStringList addresses;
    for (const SessionTab& tab : expected) {
        addresses << tab.address;
    }
    EXPECT_EQ(parseSession(buildSessionTabs(tabs)), addresses);
    // An identity missing its domain or user is none: the whole line is the address.
    EXPECT_EQ(parseSessionTabs("quillgate-session 1\nhttp://a.example/\t\talice\n"),
              QList<SessionTab>({{"http://a.example/\t\talice", "", ""}}));
}

}  // namespace
}  // namespace qg::session
