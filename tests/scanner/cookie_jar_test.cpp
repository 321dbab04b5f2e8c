// Set-Cookie lines of a reply and the shared cookie jar file they go into.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "file_size_limit.h"
#include "local_http_server.h"
#include "platform/cookie_jar_file.h"
#include "scanner/http_fetch.h"
#include "scanner/set_cookie_lines.h"

namespace {

using qg::platform::JarStore;
using qg::scanner::SetCookieLine;
using qg::scanner::setCookieLines;

// "Set-Cookie" is matched without regard to case and only at the start of a line, so
// "X-Set-Cookie" is skipped. A line without '=' ("novalue") is dropped, and the space after the
// colon is optional. Of the six cookie-like headers, four remain: sid, lang, empty and tight.
TEST(SetCookieLinesTest, CutsEveryCookieLineAtItsFirstEquals) {
    const QByteArray headers =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/html\r\n"
        "Set-Cookie: sid=abc=def; path=/; expires=Wed, 01 Jan 2031 00:00:00 GMT\r\n"
        "set-cookie: lang=zh\r\n"
        "Set-Cookie: novalue\r\n"
        "X-Set-Cookie: a=b\r\n"
        "SET-COOKIE: empty=\r\n"
        "Set-Cookie:tight=1\r\n\r\n";
    const QList<SetCookieLine> lines = setCookieLines(headers);
    ASSERT_EQ(lines.size(), 4);
    // The name ends at the first '=', so "sid=abc=def; path=/" gives name "sid" and data "abc=def;
    // path=/; ...", with the attributes kept.
    EXPECT_EQ(lines.at(0).name, QByteArray("sid"));
    EXPECT_EQ(lines.at(0).data, QByteArray("abc=def; path=/; expires=Wed, 01 Jan 2031 00:00:00 GMT"));
    EXPECT_EQ(lines.at(1).name, QByteArray("lang"));
    EXPECT_EQ(lines.at(1).data, QByteArray("zh"));
    EXPECT_EQ(lines.at(2).name, QByteArray("empty"));
    EXPECT_TRUE(lines.at(2).data.isEmpty());
    EXPECT_EQ(lines.at(3).name, QByteArray("tight"));
    EXPECT_EQ(lines.at(3).data, QByteArray("1"));

    // cookiesOf parses the attributes kept in each line's data: the value stops at the first ';'
    // ("abc=def"), and path and expiry become cookie fields.
    const QList<QNetworkCookie> cookies = qg::scanner::cookiesOf(lines);
    ASSERT_EQ(cookies.size(), 4);
    EXPECT_EQ(cookies.at(0).value(), QByteArray("abc=def"));
    EXPECT_EQ(cookies.at(0).path(), QStringLiteral("/"));
    EXPECT_EQ(cookies.at(0).expirationDate().toUTC().date().year(), 2031);
}

// Each test gets a fresh temporary directory, and the jar lies in a "quillgate" subfolder that
// does not exist yet. writeCookieJar creates it, while tests that write the file by hand first
// make it with mkpath.
class CookieJarTest : public ::testing::Test {
protected:
    QString jarPath() const { return dir_.filePath(QStringLiteral("quillgate/cookies.txt")); }
    // Parses one Set-Cookie style line and returns its first cookie, or a default cookie if the
    // line yields none.
    static QNetworkCookie cookie(const QByteArray& line) {
        return QNetworkCookie::parseCookies(line).value(0);
    }
    QTemporaryDir dir_;
};

// Each line has seven tab-separated fields: domain, subdomain flag, path, secure flag, expiry in
// Unix seconds (0 for a session cookie), name and value. An HttpOnly cookie gets "#HttpOnly_"
// before its domain.
TEST_F(CookieJarTest, WritesNetscapeLinesAndReadsThemBack) {
    QNetworkCookie hostOnly = cookie("sid=abc; path=/");
    hostOnly.setDomain(QStringLiteral("reg.example"));
    QNetworkCookie subdomains =
        cookie("lang=zh; path=/cn; secure; httponly; expires=Wed, 01 Jan 2031 00:00:00 GMT");
    subdomains.setDomain(QStringLiteral(".example"));
    ASSERT_TRUE(qg::platform::writeCookieJar(jarPath(), {hostOnly, subdomains}));

    QFile file(jarPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("# Netscape HTTP Cookie File\n"));
    // A host-only domain has no leading dot and the flag FALSE, and a session cookie is written
    // with expiry 0.
    EXPECT_TRUE(text.contains("\nreg.example\tFALSE\t/\tFALSE\t0\tsid\tabc\n"));
    // The 2031 expiry of the parsed line is written as 1924992000, and reading turns the same
    // number back into that date.
    EXPECT_TRUE(text.contains("\n#HttpOnly_.example\tTRUE\t/cn\tTRUE\t1924992000\tlang\tzh\n"));
    // Cookies are credentials: nobody but the user may read the file.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    const QList<QNetworkCookie> read = qg::platform::readCookieJar(jarPath());
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).domain(), QStringLiteral("reg.example"));
    // Expiry 0 reads back as a session cookie, not as a date at the epoch.
    EXPECT_TRUE(read.at(0).isSessionCookie());
    EXPECT_FALSE(read.at(0).isHttpOnly());
    EXPECT_EQ(read.at(1).domain(), QStringLiteral(".example"));
    EXPECT_EQ(read.at(1).path(), QStringLiteral("/cn"));
    EXPECT_TRUE(read.at(1).isSecure());
    EXPECT_TRUE(read.at(1).isHttpOnly());
    EXPECT_EQ(read.at(1).expirationDate().toSecsSinceEpoch(), 1924992000);
}

// The first two lines are skipped as a comment and a blank, and CRLF endings are accepted. A line
// with three fields and one whose expiry is not a number are dropped. Expiry 1000 lies in the
// past, so that cookie is dropped too. The six-field line without a value is still taken.
TEST_F(CookieJarTest, ReadingSkipsCommentsBrokenLinesAndExpiredCookies) {
    QDir().mkpath(dir_.filePath(QStringLiteral("quillgate")));
    QFile file(jarPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "# comment\r\n\r\n"
        "a.example\tFALSE\t/\tFALSE\t0\tok\t1\r\n"
        "too\tfew\tfields\n"
        "b.example\tFALSE\t/\tFALSE\tsoon\tbadexpiry\t1\n"
        "c.example\tFALSE\t/\tFALSE\t1000\told\t1\n"
        "d.example\tTRUE\t/\tFALSE\t0\tnovalue\n");
    file.close();
    const QList<QNetworkCookie> read = qg::platform::readCookieJar(jarPath());
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).name(), QByteArray("ok"));
    EXPECT_EQ(read.at(1).name(), QByteArray("novalue"));
    // The TRUE flag gives "d.example" the leading dot of a cookie that also covers subdomains.
    EXPECT_EQ(read.at(1).domain(), QStringLiteral(".d.example"));
    // A missing file reads as an empty list.
    EXPECT_TRUE(qg::platform::readCookieJar(dir_.filePath(QStringLiteral("missing.txt"))).isEmpty());
}

// storeCookiesInJar merges a reply's cookies for the host into the jar. The second call replaces a
// (same name, domain and path) and removes b, whose max-age=0 ends the b stored at /x. It keeps c
// because the host lies under example.com, and stores it as ".example.com". It refuses evil, whose
// domain the host is not under. tab, whose value holds a tab character, is absent as well.
TEST_F(CookieJarTest, StoringReplacesRemovesAndRefusesForeignDomains) {
    const QString host = QStringLiteral("reg.example.com");
    ASSERT_EQ(qg::platform::storeCookiesInJar(jarPath(), host,
                                              {cookie("a=1"), cookie("b=2; path=/x; max-age=3600")}),
              JarStore::Stored);
    ASSERT_EQ(qg::platform::storeCookiesInJar(jarPath(), host,
                                              {cookie("a=changed"), cookie("b=gone; path=/x; max-age=0"),
                                               cookie("c=3; domain=example.com"),
                                               cookie("evil=1; domain=other.example"), cookie("tab=x\ty")}),
              JarStore::Stored);
    const QList<QNetworkCookie> read = qg::platform::readCookieJar(jarPath());
    QStringList seen;
    for (const QNetworkCookie& c : read) {
        // Each entry reads name=value@domain plus path. Sorting makes the check independent of the
        // order in the file.
        seen.append(QString::fromUtf8(c.name() + '=' + c.value() + '@') + c.domain() + c.path());
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a=changed@reg.example.com/"),
                                 QStringLiteral("c=3@.example.com/")}));
}

// FileSizeLimit caps the bytes this process may write to a file at the current jar's size. Both
// the larger rewrite and a store that adds a cookie need more and must fail. The old jar must stay
// unchanged, with nothing left beside it.
TEST_F(CookieJarTest, AFullDiskKeepsTheOldJar) {
    const QString host = QStringLiteral("reg.example.com");
    // Long enough that the jar outgrows the lock file the store makes next to it.
    ASSERT_EQ(qg::platform::storeCookiesInJar(jarPath(), host, {cookie("sid=" + QByteArray(300, 's'))}),
              JarStore::Stored);
    QFile file(jarPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    bool written = true;
    JarStore stored = JarStore::Stored;
    {
        // The limit lasts only for this block, so reading back afterwards is not limited.
        const qg::testing::FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        ASSERT_TRUE(limit.active());
        written = qg::platform::writeCookieJar(
            jarPath(), {cookie("a=1; domain=.example.com"),
                        cookie("b=" + QByteArray(400, 'b') + "; domain=.example.com")});
        stored = qg::platform::storeCookiesInJar(jarPath(), host, {cookie("more=" + QByteArray(50, 'm'))});
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(stored, JarStore::Failed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the old jar must be left byte for byte";
    // QDir::Hidden also catches a dot-named leftover, and the lock file made during the store must
    // be gone as well.
    EXPECT_EQ(QDir(QFileInfo(jarPath()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"cookies.txt"})
        << "no temporary file may stay behind";
}

// ---- lines the reader takes are lines the writer keeps ---------------------------------------------------

struct JarLineCase {
    // Printed by PrintTo and used as the suffix of the instance name.
    const char* name;
    QByteArray line;  // one line of the file, without its line break
    // Whether readCookieJar must take the line as a cookie.
    bool accepted;
};

// GoogleTest calls this to show a parameter, so failures name the case instead of dumping the
// struct.
void PrintTo(const JarLineCase& c, std::ostream* out) {
    *out << c.name;
}

// toRawForm gives the full Set-Cookie form, so comparing lists of raw forms compares every field
// of every cookie, in order.
QByteArrayList rawForms(const QList<QNetworkCookie>& cookies) {
    QByteArrayList forms;
    for (const QNetworkCookie& c : cookies) {
        forms.append(c.toRawForm());
    }
    return forms;
}

class CookieJarRoundTripTest : public CookieJarTest, public ::testing::WithParamInterface<JarLineCase> {};

// The case line sits between the file header and a known good "next" cookie, once ending in LF and
// once in CRLF. A fixed now (1600000000) keeps the expiry check off the clock: 1000 is past and
// 1924992000 is still ahead. What was read is written and read again, and the raw forms must
// match.
TEST_P(CookieJarRoundTripTest, NoCookieReadFromTheFileIsLostWhenItIsWrittenAgain) {
    const JarLineCase& c = GetParam();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    QDir().mkpath(dir_.filePath(QStringLiteral("quillgate")));
    for (const char* lineBreak : {"\n", "\r\n"}) {
        QFile file(jarPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("# Netscape HTTP Cookie File\n" + c.line + lineBreak +
                   "z.example\tFALSE\t/\tFALSE\t0\tnext\t1\n");
        file.close();

        const QList<QNetworkCookie> first = qg::platform::readCookieJar(jarPath(), now);
        // An accepted line gives two cookies and a refused line only "next"; the message lists
        // what was actually read.
        ASSERT_EQ(first.size(), c.accepted ? 2 : 1) << rawForms(first).join(" | ").toStdString();
        // The odd line must end where its line break is and not swallow the following line.
        EXPECT_EQ(first.constLast().name(), QByteArray("next")) << "an odd line must not spoil the next one";
        ASSERT_TRUE(qg::platform::writeCookieJar(jarPath(), first));
        EXPECT_EQ(rawForms(qg::platform::readCookieJar(jarPath(), now)), rawForms(first));
    }
}

// Each instance is named after its case, e.g. CookieJarRoundTripTest Cases/HttpOnly.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookieJarRoundTripTest,
    ::testing::Values(
        JarLineCase{"HostOnly", "a.example\tFALSE\t/\tFALSE\t0\tn\tv", true},
        JarLineCase{"Subdomains", "a.example\tTRUE\t/p\tTRUE\t1924992000\tn\tv", true},
        JarLineCase{"HttpOnly", "#HttpOnly_.a.example\tTRUE\t/\tFALSE\t0\tn\tv", true},
        JarLineCase{"NoValueField", "a.example\tFALSE\t/\tFALSE\t0\tn", true},
        JarLineCase{"EmptyValue", "a.example\tFALSE\t/\tFALSE\t0\tn\t", true},
        JarLineCase{"EmptyPath", "a.example\tFALSE\t\tFALSE\t0\tn\tv", true},
        JarLineCase{"ManyLeadingDots", "...a.example\tTRUE\t/\tFALSE\t0\tn\tv", true},
        JarLineCase{"LeadingDotWithoutSubdomains", ".a.example\tFALSE\t/\tFALSE\t0\tn\tv", true},
        JarLineCase{"LowerCaseFlags", "a.example\ttrue\t/\ttrue\t0\tn\tv", true},
        JarLineCase{"SpacesSemicolonsAndEquals", " a.example\tFALSE\t/ x\tFALSE\t0\tn m\t a=b; c ", true},
        JarLineCase{"BytesThatAreNoUtf8", "\xFF.example\tFALSE\t/\xFE\tFALSE\t0\tn\xFD\tv\xFC", true},
        JarLineCase{"FarExpiry", "a.example\tFALSE\t/\tFALSE\t253402300799\tn\tv", true},
        JarLineCase{"DotInHashDomain", "#HttpOnly_#x.example\tTRUE\t/\tFALSE\t0\tn\tv", true},
        // A line break cannot be written inside a line: the reader refuses it as the writer would.
        JarLineCase{"CarriageReturnInValue", "a.example\tFALSE\t/\tFALSE\t0\tn\tv\rw", false},
        // One CR before the line feed ends the line; another one stays in the value.
        JarLineCase{"CarriageReturnsEndValue", "a.example\tFALSE\t/\tFALSE\t0\tn\tv\r\r", false},
        JarLineCase{"CarriageReturnInName", "a.example\tFALSE\t/\tFALSE\t0\tn\rm\tv", false},
        JarLineCase{"CarriageReturnInPath", "a.example\tFALSE\t/\r\tFALSE\t0\tn\tv", false},
        JarLineCase{"CarriageReturnInDomain", "a.exa\rmple\tFALSE\t/\tFALSE\t0\tn\tv", false},
        // A domain of dots only names no host.
        JarLineCase{"DotDomain", ".\tTRUE\t/\tFALSE\t0\tn\tv", false},
        JarLineCase{"DotDomainWithoutSubdomains", ".\tFALSE\t/\tFALSE\t0\tn\tv", false},
        JarLineCase{"DotsOnlyDomain", "...\tTRUE\t/\tFALSE\t0\tn\tv", false},
        JarLineCase{"HttpOnlyDotDomain", "#HttpOnly_.\tTRUE\t/\tFALSE\t0\tn\tv", false},
        // Written without its prefix it would read as a comment.
        JarLineCase{"HttpOnlyHashDomain", "#HttpOnly_#x\tFALSE\t/\tFALSE\t0\tn\tv", false},
        JarLineCase{"EmptyName", "a.example\tFALSE\t/\tFALSE\t0\t\tv", false},
        JarLineCase{"Expired", "a.example\tFALSE\t/\tFALSE\t1000\tn\tv", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The domain field as the writer gives it back: a subdomain cookie's dots as they were read, a host-only
// cookie's without any, a leading dot added where the flag asks for one.
TEST_F(CookieJarTest, DomainsAreWrittenBackAsTheyWereRead) {
    // Each row pairs a line as read with the line the writer must produce. For example, "a.example
    // TRUE" gains a dot, while "..a.example FALSE" loses both of its dots.
    const struct {
        const char* line;
        const char* written;
    } rows[] = {
        {"..a.example\tTRUE\t/\tFALSE\t0\tn\tv", "..a.example\tTRUE\t/\tFALSE\t0\tn\tv"},
        {"...a.example\tTRUE\t/\tFALSE\t0\tn\tv", "...a.example\tTRUE\t/\tFALSE\t0\tn\tv"},
        {".a.example\tTRUE\t/\tFALSE\t0\tn\tv", ".a.example\tTRUE\t/\tFALSE\t0\tn\tv"},
        {"#HttpOnly_..a.example\tTRUE\t/\tFALSE\t0\tn\tv", "#HttpOnly_..a.example\tTRUE\t/\tFALSE\t0\tn\tv"},
        {"a.example\tFALSE\t/\tFALSE\t0\tn\tv", "a.example\tFALSE\t/\tFALSE\t0\tn\tv"},
        {"a.example\tTRUE\t/\tFALSE\t0\tn\tv", ".a.example\tTRUE\t/\tFALSE\t0\tn\tv"},
        {"..a.example\tFALSE\t/\tFALSE\t0\tn\tv", "a.example\tFALSE\t/\tFALSE\t0\tn\tv"},
    };
    QDir().mkpath(dir_.filePath(QStringLiteral("quillgate")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // readCookieJarText parses file text held in memory, here one line with no header or line
        // break.
        ASSERT_TRUE(qg::platform::writeCookieJar(jarPath(), qg::platform::readCookieJarText(row.line)));
        QFile file(jarPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Splitting on '\n' makes contains() match a whole line, not just part of one.
        const QByteArrayList lines = file.readAll().split('\n');
        EXPECT_TRUE(lines.contains(QByteArray(row.written))) << lines.join(" | ").toStdString();
        // And once written, it stays as it is.
        EXPECT_EQ(rawForms(qg::platform::readCookieJar(jarPath())),
                  rawForms(qg::platform::readCookieJarText(row.written)));
    }
}

// ---- a jar held by another scanner -----------------------------------------------------------------------

// Spins the event loop until the condition holds; false after a limit far beyond any retry (a guard
// against a hang, not a measure of speed).
bool waitUntil(const std::function<bool()>& condition) {
    QEventLoop loop;
    QTimer check;
    // Every 20 ms the timer checks the condition and ends the loop as soon as it holds.
    QObject::connect(&check, &QTimer::timeout, &loop, [&condition, &loop] {
        if (condition()) {
            loop.quit();
        }
    });
    // The single shot ends the loop after 20 s whatever happens. With the loop as its context, it
    // does not fire once the loop is gone.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    check.start(20);
    // A condition that already holds returns without entering the loop, and the return value
    // checks it once more after the loop ends.
    if (!condition()) {
        loop.exec();
    }
    return condition();
}

// A second scanner is imitated by holding the jar's lock file (jar path + ".lock"). The fetch must
// still finish and hand over its body without writing the jar. Once the lock is released, the
// cookie from the reply must reach the jar later.
TEST_F(CookieJarTest, AFetchWhileAnotherScannerHoldsTheJarReturnsAndItsCookiesFollow) {
    qg::testing::LocalHttpServer server;
    ASSERT_TRUE(server.start());
    qg::testing::HttpReply reply = qg::testing::LocalHttpServer::html("cookies");
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=1")));
    server.route("/c", reply);
    qg::scanner::HttpFetcher fetcher;
    fetcher.setCookieJarPath(jarPath());

    QDir().mkpath(dir_.filePath(QStringLiteral("quillgate")));
    QLockFile otherScanner(jarPath() + QStringLiteral(".lock"));
    // tryLock(0) takes the lock at once or fails, without waiting.
    ASSERT_TRUE(otherScanner.tryLock(0));
    // The scanner's window thread goes on at once instead of waiting for the lock.
    auto body = std::make_shared<std::optional<QByteArray>>();
    QObject::connect(&fetcher, &qg::scanner::HttpFetcher::finished, &fetcher,
                     [body](const qg::scanner::FetchResult& result) { *body = result.body; });
    qg::scanner::FetchRequest request;
    request.url = server.baseUrl() + QStringLiteral("/c");
    ASSERT_TRUE(fetcher.fetch(request));
    ASSERT_TRUE(waitUntil([body] { return body->has_value(); }));
    EXPECT_EQ(**body, QByteArray("cookies"));
    // The fetcher is free again although its cookie is still waiting for the jar.
    EXPECT_FALSE(fetcher.isBusy());
    EXPECT_TRUE(qg::platform::readCookieJar(jarPath()).isEmpty()) << "written although the lock was held";

    otherScanner.unlock();
    // The jar is read again and again until the waiting cookie appears, or the wait gives up after
    // its limit.
    EXPECT_TRUE(waitUntil([this] { return qg::platform::readCookieJar(jarPath()).size() == 1; }))
        << "the cookie that waited for the lock was lost";
}

}  // namespace
