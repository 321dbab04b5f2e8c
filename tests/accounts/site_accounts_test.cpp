// The account actions on a page without a web engine: what saving stores, what switching and logging out
// hand to the page and to the browser's cookie store, and what a refused domain leaves untouched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantMap>

#include "accounts/site_accounts.h"
#include "fake_page.h"
#include "keyed/keyed_file.h"
#include "test_files.h"
#include "wait_for.h"

namespace {

using qg::accounts::SiteAccounts;
using qg::keyed::KeyedFile;
using qg::shell::ScriptOutcome;
using qg::shell::ScriptResult;
using qg::testing::FakePage;

// The same password is given to SiteAccounts and to the test's own KeyedFile calls, so each side
// can read what the other wrote.
const QString kPassword = QStringLiteral("test cookie-set password");

qg::platform::QuillgateSettings testSettings() {
    qg::platform::QuillgateSettings settings;
    settings.cookieSetPassword = kPassword;
    // siteInformationAddress is built on makerSite, as the last test expects.
    settings.makerSite = QStringLiteral("http://maker.example");
    return settings;
}

class SiteAccountsTest : public ::testing::Test {
protected:
    // The fake page answers two script calls: "pageState" reports the fixture's domain and
    // pageCookie fields, which tests change to steer what the page claims, and "setCookies"
    // imitates document.cookie.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("Cook")));
        page.currentUrl = QUrl(QStringLiteral("http://www.example.com/forum/index.php"));
        // A test sets target to nullptr to act as if there were no page.
        pages.target = &page;
        page.answers.insert(QStringLiteral("accounts.pageState"), [this](const QJsonArray&) {
            return ScriptResult{
                ScriptOutcome::Value,
                QVariantMap{{QStringLiteral("domain"), domain}, {QStringLiteral("cookie"), pageCookie}},
                {}};
        });
        // Like document.cookie: each piece becomes an ordinary cookie of the page unless the page refuses it.
        page.answers.insert(QStringLiteral("accounts.setCookies"), [this](const QJsonArray& arguments) {
            // Returns one bool per piece, in order; a refused piece is not written. Each piece is
            // split at its first "=", so the value may hold "=".
            QVariantList taken;
            for (const QJsonValue& piece : arguments.at(0).toArray()) {
                const QString text = piece.toString();
                const bool accepted = !refused.contains(text);
                if (accepted) {
                    page.cookieStore.setCookie(
                        QNetworkCookie(text.section(u'=', 0, 0).toUtf8(), text.section(u'=', 1).toUtf8()),
                        page.currentUrl);
                }
                taken << accepted;
            }
            return ScriptResult{ScriptOutcome::Value, taken, {}};
        });
    }

    QString folder() const { return root_.filePath(QStringLiteral("Cook")); }
    // This must match the name cookieSetPath gives the fixture's domain.
    QString file() const { return folder() + QStringLiteral("/www.example.com.cok"); }
    SiteAccounts& accounts() { return accounts_; }

    void save(const QString& userName, const QString& cookie) {
        pageCookie = cookie;
        const auto pending = accounts_.captureLogin();
        ASSERT_TRUE(pending.has_value());
        accounts_.storeLogin(*pending, userName);
    }
    QString saved(const QString& userName) const {
        return KeyedFile::readValue(file(), kPassword, QStringLiteral("COK"), userName,
                                    QStringLiteral("<none>"));
    }
    QStringList users() const { return KeyedFile::listKeys(file(), kPassword, QStringLiteral("COK")); }
    void putSaved(const QString& userName, const QString& cookies) {
        ASSERT_TRUE(KeyedFile::writeValue(file(), kPassword, QStringLiteral("COK"), userName, cookies));
    }
    // The pieces handed to the page, call by call.
    QList<QStringList> piecesSentToPage() const {
        QList<QStringList> sent;
        for (const qg::shell::ScriptCall& call : page.calls) {
            // Only setCookies calls are counted, so pageState queries and other calls do not show
            // up in the result.
            if (call.function == QStringLiteral("setCookies")) {
                QStringList pieces;
                for (const QJsonValue& piece : call.arguments.at(0).toArray()) {
                    pieces << piece.toString();
                }
                sent << pieces;
            }
        }
        return sent;
    }
    void storeHttpOnly(const char* name, const char* value, const QString& domain = QString(),
                       const QString& path = QStringLiteral("/")) {
        QNetworkCookie cookie(name, value);
        cookie.setHttpOnly(true);
        cookie.setDomain(domain);
        cookie.setPath(path);
        page.cookieStore.setCookie(cookie, page.currentUrl);
    }
    QNetworkCookie stored(const char* name) const {
        for (const QNetworkCookie& cookie : page.cookieStore.all()) {
            if (cookie.name() == name) {
                return cookie;
            }
        }
        return QNetworkCookie();
    }
    int storedCount(const char* name) const {
        int count = 0;
        for (const QNetworkCookie& cookie : page.cookieStore.all()) {
            count += cookie.name() == name ? 1 : 0;
        }
        return count;
    }
    // Polls until the page has recorded a "reload" action; false if it never does.
    bool reloaded() {
        return qg::testing::waitFor([this] { return page.actions.contains(QStringLiteral("reload")); });
    }

    FakePage page;
    qg::testing::FakePageProvider pages;
    QString domain = QStringLiteral("www.example.com");
    QString pageCookie;
    QSet<QString> refused;

private:
    QTemporaryDir root_;
    qg::platform::QuillgateSettings settings_ = testSettings();
    // Members are built in declaration order, so root_ and settings_ exist before accounts_ uses
    // folder() and settings_; moving accounts_ above them would hand it an unmade folder path and
    // settings.
    SiteAccounts accounts_{pages, folder(), settings_};
};

// The HttpOnly "sid" cannot appear in the page string, so saving must append it from the store
// after the cleaned page pieces.
TEST_F(SiteAccountsTest, SavingStoresThePageLoginWithItsHiddenCookies) {
    storeHttpOnly("sid", "S-alice");
    save(QStringLiteral("alice"), QStringLiteral("lang=zh; theme=blue"));
    EXPECT_EQ(saved(QStringLiteral("alice")), QStringLiteral("lang=zh;theme=blue;sid=S-alice"));
}

// Users are listed in writing order, so resaving "alice" moves her after "bob" and replaces her
// value.
TEST_F(SiteAccountsTest, SavingAgainUnderOneNameLeavesOneEntryTheNewerOneLast) {
    save(QStringLiteral("alice"), QStringLiteral("sid=1"));
    save(QStringLiteral("bob"), QStringLiteral("sid=2"));
    save(QStringLiteral("alice"), QStringLiteral("sid=3"));
    EXPECT_EQ(users(), (QStringList{"bob", "alice"}));
    EXPECT_EQ(saved(QStringLiteral("alice")), QStringLiteral("sid=3"));
}

TEST_F(SiteAccountsTest, NoNameOrNoLoginStoresNothingAndKeepsTheEarlierEntry) {
    save(QStringLiteral("alice"), QStringLiteral("sid=1"));
    struct Case {
        const char* userName;
        const char* pageCookie;
    };
    // An empty or blank name, or a cookie made only of whitespace, must store nothing.
    const Case cases[] = {{"", "sid=2"}, {"   ", "sid=2"}, {"alice", ""}, {"alice", " \r\n"}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.userName);
        save(QString::fromUtf8(entry.userName), QString::fromUtf8(entry.pageCookie));
        EXPECT_EQ(users(), QStringList{"alice"});
        EXPECT_EQ(saved(QStringLiteral("alice")), QStringLiteral("sid=1"));
    }
}

TEST_F(SiteAccountsTest, ADomainThatNamesNoFileMakesEveryActionDoNothing) {
    putSaved(QStringLiteral("alice"), QStringLiteral("sid=1"));
    const QStringList before = qg::testing::folderEntries(folder());
    const QStringList parentBefore = qg::testing::folderEntries(folder() + QStringLiteral("/.."));
    // Each domain is one that isCookieSetDomain refuses, including one that climbs back into the
    // folder. Every action must then report failure, touch no files in the folder or its parent,
    // send no pieces and trigger no reload.
    for (const char* refusedDomain :
         {"", "..", "../Cook/www.example.com", "a/b", "exa mple.com", "例子.cn"}) {
        SCOPED_TRACE(refusedDomain);
        domain = QString::fromUtf8(refusedDomain);
        pageCookie = QStringLiteral("sid=2");
        EXPECT_FALSE(accounts().captureLogin().has_value());
        EXPECT_FALSE(accounts().savedUsers().has_value());
        EXPECT_FALSE(accounts().switchTo(QStringLiteral("alice")));
        EXPECT_FALSE(accounts().logOut(QStringLiteral("alice")));
        EXPECT_FALSE(accounts().deleteUser(QStringLiteral("alice")));
        EXPECT_TRUE(accounts().siteInformationAddress().isEmpty());
    }
    EXPECT_TRUE(piecesSentToPage().isEmpty());
    EXPECT_TRUE(page.actions.isEmpty()) << page.actions.join(u',').toStdString();
    EXPECT_EQ(qg::testing::folderEntries(folder()), before);
    EXPECT_EQ(qg::testing::folderEntries(folder() + QStringLiteral("/..")), parentBefore);
    EXPECT_EQ(saved(QStringLiteral("alice")), QStringLiteral("sid=1"));
}

TEST_F(SiteAccountsTest, WithoutATargetPageNothingHappens) {
    pages.target = nullptr;
    EXPECT_FALSE(accounts().captureLogin().has_value());
    EXPECT_FALSE(accounts().switchTo(QStringLiteral("alice")));
    EXPECT_FALSE(accounts().logOut(QStringLiteral("alice")));
    // The folder stays empty: without a page not even the cookie-set file is created.
    EXPECT_TRUE(qg::testing::folderEntries(folder()).isEmpty());
}

TEST_F(SiteAccountsTest, SwitchingHandsEveryPieceToThePageAsAValue) {
    // Quotes, a backslash, script tags and quote-plus text must reach the page as exactly these
    // strings in one call's array.
    const QString pieces[] = {QStringLiteral("q=it's"), QStringLiteral("b=back\\slash"),
                              QStringLiteral("s=</script><script>x()</script>"), QStringLiteral("c=')+x('")};
    putSaved(QStringLiteral("alice"), QStringList(std::begin(pieces), std::end(pieces)).join(u';'));
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("alice")));
    ASSERT_EQ(piecesSentToPage().size(), 1);
    EXPECT_EQ(piecesSentToPage().at(0), QStringList(std::begin(pieces), std::end(pieces)));
    EXPECT_TRUE(reloaded());
}

// Hidden cookies are not sent to the page. They are rewritten in the store under the domain and
// path the existing cookie already has, so each name is still held once.
TEST_F(SiteAccountsTest, SwitchingRewritesHiddenCookiesInTheStoreWhereTheyAre) {
    // A host-only session cookie and one of the parent domain on its own path.
    storeHttpOnly("sid", "S-bob");
    storeHttpOnly("auth", "A-bob", QStringLiteral(".example.com"), QStringLiteral("/forum"));
    putSaved(QStringLiteral("alice"), QStringLiteral("lang=zh;sid=S-alice;auth=A-alice"));
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("alice")));
    EXPECT_EQ(piecesSentToPage(), QList<QStringList>{QStringList{"lang=zh"}});
    EXPECT_EQ(storedCount("sid"), 1);
    EXPECT_EQ(stored("sid").value(), "S-alice");
    EXPECT_EQ(stored("sid").domain(), QStringLiteral("www.example.com"));
    EXPECT_TRUE(stored("sid").isHttpOnly());
    EXPECT_EQ(storedCount("auth"), 1);
    EXPECT_EQ(stored("auth").value(), "A-alice");
    EXPECT_EQ(stored("auth").domain(), QStringLiteral(".example.com"));
    EXPECT_EQ(stored("auth").path(), QStringLiteral("/forum"));
    EXPECT_TRUE(reloaded());
}

// A piece the page refuses does not stop the later pieces or the hidden "sid".
TEST_F(SiteAccountsTest, APieceThePageRefusesDoesNotStopTheOthers) {
    storeHttpOnly("sid", "S-bob");
    putSaved(QStringLiteral("alice"), QStringLiteral("bad=1;sid=S-alice;good=2"));
    refused.insert(QStringLiteral("bad=1"));
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("alice")));
    EXPECT_EQ(piecesSentToPage(), QList<QStringList>{(QStringList{"bad=1", "good=2"})});
    EXPECT_EQ(stored("good").value(), "2");
    EXPECT_EQ(stored("sid").value(), "S-alice");
    EXPECT_TRUE(reloaded());

    // A page that refuses the whole call still gets the hidden cookies and its reload.
    page.actions.clear();
    page.answers.insert(QStringLiteral("accounts.setCookies"),
                        FakePage::answerWith(ScriptOutcome::ScriptError));
    putSaved(QStringLiteral("bob"), QStringLiteral("good=3;sid=S-bob"));
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("bob")));
    EXPECT_EQ(stored("sid").value(), "S-bob");
    EXPECT_TRUE(reloaded());
}

// With writes held, the three writes are lang, sid and tok. The reload must wait until the store
// reports every piece, in whatever order; cookies set by hand before the release count for only
// part of them.
TEST_F(SiteAccountsTest, TheReloadWaitsUntilTheStoreHoldsEveryPieceWhateverItsOrder) {
    storeHttpOnly("sid", "S-bob");
    putSaved(QStringLiteral("alice"), QStringLiteral("lang=zh;sid=S-alice;tok=x',document.cookie='y=1"));
    QStringList notTaken;
    QObject::connect(&accounts(), &SiteAccounts::cookiesNotTaken,
                     [&](const QStringList& names) { notTaken << names; });
    page.cookieStore.holdWrites = true;
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("alice")));
    ASSERT_EQ(page.cookieStore.heldWriteCount(), 3);
    // Nothing held yet, then all but the last piece: still no reload, however long the store takes.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.actions.contains(QStringLiteral("reload")));
    page.cookieStore.setCookie(QNetworkCookie("lang", "zh"), page.currentUrl);
    page.cookieStore.setCookie(QNetworkCookie("sid", "S-alice"), page.currentUrl);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.actions.contains(QStringLiteral("reload")));

    page.cookieStore.releaseWrites();
    EXPECT_EQ(page.actions, QStringList{"reload"});  // once, at the last report
    // The tok value with quotes and a comma reaches the store unchanged.
    EXPECT_EQ(stored("tok").value(), "x',document.cookie='y=1");
    EXPECT_TRUE(notTaken.isEmpty());
}

// The second switch replaces the first one's wait: after the release there is one reload and the
// last value written is bob's.
TEST_F(SiteAccountsTest, ASecondSwitchWhileTheFirstWaitsReloadsOnceForTheSecond) {
    putSaved(QStringLiteral("alice"), QStringLiteral("user=alice"));
    putSaved(QStringLiteral("bob"), QStringLiteral("user=bob"));
    page.cookieStore.holdWrites = true;
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("alice")));
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("bob")));
    page.cookieStore.releaseWrites();
    EXPECT_EQ(page.actions, QStringList{"reload"});
    EXPECT_EQ(stored("user").value(), "bob");
}

TEST_F(SiteAccountsTest, RefusedPiecesAreNamedAndTheReloadDoesNotWaitForThem) {
    storeHttpOnly("sid", "S-bob");
    // A control character the store would drop without a word, and a piece the page refuses.
    putSaved(QStringLiteral("alice"),
             QStringLiteral("sid=S") + QChar(1) + QStringLiteral("alice;bad=1;good=2"));
    refused.insert(QStringLiteral("bad=1"));
    QStringList notTaken;
    QObject::connect(&accounts(), &SiteAccounts::cookiesNotTaken,
                     [&](const QStringList& names) { notTaken << names; });
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("alice")));
    EXPECT_EQ(page.actions, QStringList{"reload"});
    EXPECT_EQ(notTaken, (QStringList{"sid", "bad"}));
    EXPECT_EQ(stored("sid").value(), "S-bob");
    EXPECT_EQ(stored("good").value(), "2");
}

// An unknown user, and even an empty name, still reloads the page but sends nothing.
TEST_F(SiteAccountsTest, AnUnknownUserOnlyReloads) {
    ASSERT_TRUE(accounts().switchTo(QStringLiteral("nobody")));
    ASSERT_TRUE(accounts().logOut(QString()));
    EXPECT_TRUE(piecesSentToPage().isEmpty());
    EXPECT_EQ(page.actions, (QStringList{"reload", "reload"}));
}

// Each saved piece goes through logOutPiece: "plain" is skipped, and "sid", being hidden, is
// blanked in the store rather than sent to the page, keeping its HttpOnly flag.
TEST_F(SiteAccountsTest, LoggingOutBlanksEachSavedCookieUpToItsLastEquals) {
    storeHttpOnly("sid", "S-alice");
    putSaved(QStringLiteral("alice"), QStringLiteral("lang=zh;tok=a=b=c;plain;sid=S-alice"));
    ASSERT_TRUE(accounts().logOut(QStringLiteral("alice")));
    EXPECT_EQ(piecesSentToPage(), QList<QStringList>{(QStringList{"lang=", "tok=a=b="})});
    EXPECT_EQ(stored("sid").value(), "");
    EXPECT_TRUE(stored("sid").isHttpOnly());
    EXPECT_TRUE(reloaded());
}

TEST_F(SiteAccountsTest, DeletingAndListingUsersAndTheSiteInformationAddress) {
    // With no file yet, savedUsers gives an empty list rather than nullopt.
    EXPECT_EQ(accounts().savedUsers(), QStringList());
    putSaved(QStringLiteral("alice"), QStringLiteral("sid=1"));
    putSaved(QStringLiteral("bob"), QStringLiteral("sid=2"));
    EXPECT_EQ(accounts().savedUsers(), (QStringList{"alice", "bob"}));
    EXPECT_TRUE(accounts().deleteUser(QStringLiteral("alice")));
    EXPECT_EQ(users(), QStringList{"bob"});
    // The address is makerSite followed by "/tool/?url=" and the page's domain.
    EXPECT_EQ(accounts().siteInformationAddress(),
              QStringLiteral("http://maker.example/tool/?url=www.example.com"));
}

}  // namespace
