// The logic of how names are asked that needs no server: reply heads (status, Retry-After), the per-host
// pacing, the RDAP bootstrap file and addresses, the crash record of a scan and the query settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "platform/app_paths.h"
#include "scanner/host_pacer.h"
#include "scanner/rdap_bootstrap.h"
#include "scanner/scan_journal.h"
#include "scanner/scan_settings.h"
#include "temp_home.h"

namespace {

using namespace qg::scanner;

// Each case pairs a raw reply head with the status that statusOf should give and the wait in
// milliseconds that retryAfterMs should give. -1 means the head has no usable Retry-After. Status
// 0 means there is no status line. The header name is matched in any case, and spaces around the
// value are allowed.
TEST(ReplyHeadTest, StatusAndRetryAfter) {
    // A fixed clock makes the date cases exact. 12:00:30 GMT is 30000 ms after this noon. The
    // 11:00:00 date lies an hour back and is expected to give 0, not a negative wait.
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(12, 0, 0), Qt::UTC);
    const struct {
        const char* name;
        QByteArray head;
        int status;
        qint64 retryAfter;
    } cases[] = {
        {"seconds", "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 5\r\n\r\n", 429, 5000},
        {"lower case, spaces", "HTTP/1.1 429 x\r\nretry-after:   12  \r\n\r\n", 429, 12000},
        {"date", "HTTP/1.1 503 Busy\r\nRetry-After: Mon, 14 Dec 2026 12:00:30 GMT\r\n\r\n", 503, 30000},
        {"date in the past", "HTTP/1.1 429 x\r\nRetry-After: Mon, 14 Dec 2026 11:00:00 GMT\r\n\r\n", 429, 0},
        {"hours are capped", "HTTP/1.1 429 x\r\nRetry-After: 86400\r\n\r\n", 429, 600000},
        {"absent", "HTTP/1.1 429 x\r\nContent-Length: 0\r\n\r\n", 429, -1},
        {"garbage", "HTTP/1.1 429 x\r\nRetry-After: soon\r\n\r\n", 429, -1},
        {"negative", "HTTP/1.1 429 x\r\nRetry-After: -5\r\n\r\n", 429, -1},
        {"no status line", "Retry-After: 5\r\n\r\n", 0, 5000},
        {"empty", "", 0, -1},
    };
    // Both functions are checked on every head, and the case name goes with each failure. The
    // "hours are capped" case expects 86400 seconds to come back as 600000 ms, so a longer wait is
    // expected to be cut down to that.
    for (const auto& c : cases) {
        EXPECT_EQ(statusOf(c.head), c.status) << c.name;
        EXPECT_EQ(retryAfterMs(c.head, now), c.retryAfter) << c.name;
    }
}

// With 4 per second, each send takes the next 250 ms slot. The two sends at time 0 take the slots
// at 0 and 250, so the next slot is free at 500. At time 100 the expected wait is therefore 500 -
// 100 = 400.
TEST(HostPacerTest, SpacesRequestsPerHostAndBacksOffAfterRefusals) {
    HostPacer limited(4);  // one request every 250 ms
    EXPECT_EQ(limited.waitMs(QStringLiteral("a:443"), 0), 0);
    limited.sent(QStringLiteral("a:443"), 0);
    limited.sent(QStringLiteral("a:443"), 0);
    EXPECT_EQ(limited.waitMs(QStringLiteral("a:443"), 100), 400);
    // The spacing is kept per host key, so the sends to "a:443" do not delay "b:443".
    EXPECT_EQ(limited.waitMs(QStringLiteral("b:443"), 100), 0) << "hosts are paced apart";

    // A rate of 0 means no spacing at all: a send leaves no wait behind it.
    HostPacer unlimited(0);
    unlimited.sent(QStringLiteral("a:443"), 0);
    EXPECT_EQ(unlimited.waitMs(QStringLiteral("a:443"), 0), 0);
    // Without Retry-After the wait doubles with each refusal in a row, up to a minute.
    QList<qint64> waits;
    // With -1 (no Retry-After), each refusal in a row doubles the wait from 1000 ms. The sixth
    // refusal would give 64000, but it is held at 60000, and so is every one after it.
    for (int i = 0; i < 8; ++i) {
        waits.append(unlimited.backOff(QStringLiteral("a:443"), -1, 1000));
    }
    EXPECT_EQ(waits, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    // The last back-off was given at time 1000 and lasted 60000 ms, so at time 1000 the host's
    // whole wait is expected to be that 60000.
    EXPECT_EQ(unlimited.waitMs(QStringLiteral("a:443"), 1000), 60000);
    // answered ends the run of refusals, so the next back-off starts again from 1000.
    unlimited.answered(QStringLiteral("a:443"));
    EXPECT_EQ(unlimited.backOff(QStringLiteral("a:443"), -1, 100000), 1000) << "an answer starts it over";
    // A server wait of 7000 replaces the doubling. It is not doubled and is not raised to the 1000
    // floor.
    EXPECT_EQ(unlimited.backOff(QStringLiteral("a:443"), 7000, 100000), 7000) << "the server's wait is taken";
}

// The expected lookups show the rules. Several TLDs can share one entry, and names are matched in
// any case ("COM", "NET"). Only the https servers are used, and a trailing slash is added to "v1",
// so "org", which has only an http server, gets nothing. "com.cn" is looked up by its last label.
// The Unicode TLD finds the entry written in its xn-- form. Entries that are not arrays, or are
// empty, are skipped without failing the parse.
TEST(RdapBootstrapTest, ServersByTopLevelDomain) {
    QString error;
    const std::optional<RdapBootstrap> bootstrap = RdapBootstrap::parse(R"({"services": [
        [["com", "NET"], ["http://plain.example/", "https://rdap.example/v1"]],
        [["cn"], ["https://cn.example/"]],
        [["org"], ["http://only-plain.example/"]],
        [["xn--fiqs8s"], ["https://idn.example/"]],
        "not an entry", [[], []]
    ]})",
                                                                        &error);
    ASSERT_TRUE(bootstrap) << error.toStdString();
    const struct {
        const char* tld;
        const char* server;
    } cases[] = {
        {"com", "https://rdap.example/v1/"},
        {"COM", "https://rdap.example/v1/"},
        {"net", "https://rdap.example/v1/"},
        {"com.cn", "https://cn.example/"},
        {"cn", "https://cn.example/"},
        {"org", ""},
        {"中国", "https://idn.example/"},
        {"io", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bootstrap->serverFor(QString::fromUtf8(c.tld)), QString::fromUtf8(c.server)) << c.tld;
    }

    // An empty text, a cut-off object, a top-level array and a "services" that is not an array
    // each make parse fail with a non-empty error.
    for (const char* bad : {"", "{", "[]", R"({"services": 3})"}) {
        error.clear();
        EXPECT_FALSE(RdapBootstrap::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    error.clear();
    // A file that cannot be read fails, and the error names the path.
    EXPECT_FALSE(RdapBootstrap::load(QStringLiteral("/nonexistent/dns.json"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/dns.json")));

    // The table built into the program gives an https server for com and none for tk.
    const RdapBootstrap shipped = RdapBootstrap::builtIn();
    EXPECT_EQ(shipped.serverFor(QStringLiteral("com")), QStringLiteral("https://rdap.verisign.com/com/v1/"));
    EXPECT_EQ(shipped.serverFor(QStringLiteral("tk")), QString());
}

// Each case gives the URL expected under base + "domain/". The name is lowercased and joined to
// the TLD, and Unicode labels go out in their xn-- form. A name that is empty, or holds a space, a
// slash, "?", an empty label or a percent sign is refused, and the result is an empty string.
TEST(RdapBootstrapTest, DomainAddressesGoOutInTheirAsciiForm) {
    const QString base = QStringLiteral("https://r.example/");
    const struct {
        const char* name;
        const char* tld;
        const char* url;  // empty: refused
    } cases[] = {
        {"abc", "com", "https://r.example/domain/abc.com"},
        {"ABC", "com", "https://r.example/domain/abc.com"},
        {"a-1", "net.cn", "https://r.example/domain/a-1.net.cn"},
        {"中文", "com", "https://r.example/domain/xn--fiq228c.com"},
        {"bücher", "com", "https://r.example/domain/xn--bcher-kva.com"},
        {"", "com", ""},
        {"a b", "com", ""},
        {"a/../x", "com", ""},
        {"a?b", "com", ""},
        {"a..b", "com", ""},
        {"%41", "com", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rdapDomainUrl(base, QString::fromUtf8(c.name), QString::fromUtf8(c.tld)),
                  QString::fromUtf8(c.url))
            << c.name;
    }
}

// Each test gets its own TempHome, and the journal folder is made under its data home, so records
// from one test are not seen by another.
class ScanJournalTest : public ::testing::Test {
protected:
    QString folder() const { return home_.dataHome() + QStringLiteral("/journal"); }
    qg::testing::TempHome home_;
};

// begin writes the record at once. read then returns the names text byte for byte (CRLF line ends
// included), the TLD list, the method, the line count, and progress 0 with no rows.
TEST_F(ScanJournalTest, KeepsTheListTheRowsAndHowFarTheScanGot) {
    ScanJournal journal(folder());
    // Before begin there is no record, and read gives an empty optional.
    EXPECT_FALSE(ScanJournal::read(folder()));
    ASSERT_TRUE(journal.begin(QStringLiteral("a\r\nb\r\n中文\r\n"),
                              {QStringLiteral("com"), QStringLiteral("net")}, QueryMethod::Rdap, 3));
    std::optional<SavedScan> saved = ScanJournal::read(folder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->answeredUpTo, 0);
    EXPECT_EQ(saved->lineCount, 3);
    EXPECT_EQ(saved->namesText, QStringLiteral("a\r\nb\r\n中文\r\n"));
    EXPECT_EQ(saved->tlds, (QStringList{"com", "net"}));
    EXPECT_EQ(saved->method, QueryMethod::Rdap);
    EXPECT_TRUE(saved->rows.isEmpty());

    // Texts with tabs, line breaks and backslashes come back as they were.
    journal.addRows(
        {{1, QStringLiteral("a.com"), QStringLiteral("已注册"), {}},
         {1, QStringLiteral("a.net"), QStringLiteral("查询失败"), QStringLiteral("x\ty\nz\\t\r")}});
    // addRows and answeredUpTo are only held in memory here. The record on disk still says 0,
    // which is why the EXPECT_FALSE below holds.
    journal.answeredUpTo(1);
    EXPECT_FALSE(ScanJournal::read(folder())->answeredUpTo) << "nothing is on disk before the commit";
    // commit is the step that writes the pending rows and the new progress to disk.
    ASSERT_TRUE(journal.commit());
    saved = ScanJournal::read(folder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->answeredUpTo, 1);
    ASSERT_EQ(saved->rows.size(), 2);
    EXPECT_EQ(saved->rows.at(1).note, QStringLiteral("x\ty\nz\\t\r"));
    EXPECT_EQ(saved->rows.at(0).answer, QStringLiteral("已注册"));

    // Rows that reached the disk after the last state (a crash between the two writes) are not taken.
    QFile rows(folder() + QStringLiteral("/scan-rows.txt"));
    // A whole row followed by a cut-off row is appended after a committed state that counts 2
    // rows. read must still give exactly those 2 rows, because the state decides how many rows
    // count.
    ASSERT_TRUE(rows.open(QIODevice::Append));
    rows.write("2\tb.com\t已注册\t\n3\thalf");
    rows.close();
    saved = ScanJournal::read(folder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rows.size(), 2);

    // Going on from the record rewrites the rows as the state counts them, then adds the new ones.
    ScanJournal again(folder());
    // resume starts from the saved record: the rows file is rewritten to the 2 counted rows, and
    // the new row becomes the third.
    ASSERT_TRUE(again.resume(*saved));
    again.addRows({{2, QStringLiteral("b.com"), QStringLiteral("未注册"), {}}});
    again.answeredUpTo(2);
    ASSERT_TRUE(again.commit());
    saved = ScanJournal::read(folder());
    ASSERT_EQ(saved->rows.size(), 3);
    EXPECT_EQ(saved->rows.at(2).answer, QStringLiteral("未注册"));
    EXPECT_EQ(saved->answeredUpTo, 2);

    // discard removes every file of the record, hidden ones included, so read finds nothing.
    again.discard();
    EXPECT_FALSE(ScanJournal::read(folder()));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Paused, the list edited, the scan goes on: after a crash the record offers the list that was scanned,
// with the rows and progress so far.
TEST_F(ScanJournalTest, FollowsTheListAPausedScanGoesOnWith) {
    // One row is committed first, so each edit below has progress and a row that it must keep.
    ScanJournal journal(folder());
    ASSERT_TRUE(
        journal.begin(QStringLiteral("a\r\nb\r\nc\r\n"), {QStringLiteral("com")}, QueryMethod::Page, 3));
    journal.addRows({{1, QStringLiteral("a.com"), QStringLiteral("已注册"), {}}});
    journal.answeredUpTo(1);
    ASSERT_TRUE(journal.commit());

    // follow rewrites the list, TLDs, method and line count in the record, but keeps the rows and
    // the progress. The last edit repeats the one before it, to show that following the same
    // settings twice changes nothing.
    const struct {
        const char* names;
        QStringList tlds;
        QueryMethod method;
        int lines;
    } edits[] = {
        {"a\r\nx\r\ny\r\nz\r\n", {QStringLiteral("com")}, QueryMethod::Page, 4},
        {"a\r\nx\r\ny\r\nz\r\n", {QStringLiteral("com"), QStringLiteral("net")}, QueryMethod::Page, 4},
        {"a\r\nx\r\ny\r\nz\r\n", {QStringLiteral("com"), QStringLiteral("net")}, QueryMethod::Rdap, 4},
        {"a\r\nx\r\ny\r\nz\r\n", {QStringLiteral("com"), QStringLiteral("net")}, QueryMethod::Rdap, 4},
    };
    for (const auto& edit : edits) {
        ASSERT_TRUE(journal.follow(QString::fromUtf8(edit.names), edit.tlds, edit.method, edit.lines));
        const std::optional<SavedScan> saved = ScanJournal::read(folder());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->namesText, QString::fromUtf8(edit.names));
        EXPECT_EQ(saved->tlds, edit.tlds);
        EXPECT_EQ(saved->method, edit.method);
        EXPECT_EQ(saved->lineCount, edit.lines);
        EXPECT_EQ(saved->answeredUpTo, 1);
        ASSERT_EQ(saved->rows.size(), 1);
        EXPECT_EQ(saved->rows.first().domain, QStringLiteral("a.com"));
    }

    // The scan goes on in the edited list; its rows join those of before.
    journal.addRows({{2, QStringLiteral("x.com"), QStringLiteral("未注册"), {}}});
    journal.answeredUpTo(2);
    ASSERT_TRUE(journal.commit());
    const std::optional<SavedScan> saved = ScanJournal::read(folder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->answeredUpTo, 2);
    ASSERT_EQ(saved->rows.size(), 2);
    EXPECT_EQ(saved->rows.at(1).domain, QStringLiteral("x.com"));
    // The line count comes from the last follow, not from the 3 given to begin.
    EXPECT_EQ(saved->lineCount, 4);

    // Without a record there is nothing to follow.
    journal.discard();
    // With no record left, follow still reports success but writes nothing.
    EXPECT_TRUE(journal.follow(QStringLiteral("q\r\n"), {}, QueryMethod::Page, 1));
    EXPECT_FALSE(ScanJournal::read(folder()));
}

TEST_F(ScanJournalTest, ARecordMissingItsRowsOrWithABrokenStateIsNoRecord) {
    ScanJournal journal(folder());
    ASSERT_TRUE(journal.begin(QStringLiteral("a\r\n"), {}, QueryMethod::Page, 1));
    journal.addRows({{1, QStringLiteral("a.com"), QStringLiteral("x"), {}}});
    journal.answeredUpTo(1);
    ASSERT_TRUE(journal.commit());
    // After cutting the rows file to 3 bytes, it holds less than the one row the state counts, and
    // the whole record is refused.
    ASSERT_TRUE(QFile::resize(folder() + QStringLiteral("/scan-rows.txt"), 3));
    EXPECT_FALSE(ScanJournal::read(folder()));

    QFile state(folder() + QStringLiteral("/scan-state.txt"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The state file now holds an "answered" value that is not a number. That alone also makes
    // read give no record.
    state.write("answered=x\n");
    state.close();
    EXPECT_FALSE(ScanJournal::read(folder()));
}

// Each case gives the keys written and the results expected. Without keys the method is Page with
// 1 in parallel and no rate limit. RDAP is matched in any case and has its own parallel default of
// 4. A parallel of 99 is held at 16, and -3 per second becomes 0. An unknown method falls back to
// Page, and a parallel of 0 counts as 1.
TEST(ScanSettingsTest, ReadsWritesAndKeepsTheOtherKeys) {
    qg::testing::TempHome home;
    const struct {
        const char* name;
        QList<std::pair<const char*, const char*>> keys;
        QueryMethod method;
        int parallel;
        int perSecond;
    } cases[] = {
        {"defaults", {}, QueryMethod::Page, 1, 0},
        {"rdap has its own", {{"query/method", "RDAP"}}, QueryMethod::Rdap, 4, 0},
        {"given",
         {{"query/method", "rdap"}, {"query/parallel", "2"}, {"query/per_second", "5"}},
         QueryMethod::Rdap,
         2,
         5},
        {"out of range", {{"query/parallel", "99"}, {"query/per_second", "-3"}}, QueryMethod::Page, 16, 0},
        {"unknown method", {{"query/method", "whois"}, {"query/parallel", "0"}}, QueryMethod::Page, 1, 0},
    };
    for (const auto& c : cases) {
        // The file is removed before each case so that keys from the case before do not carry
        // over.
        QFile::remove(ScanSettings::path());
        for (const auto& [key, value] : c.keys) {
            home.setSetting(QStringLiteral("domain-scanner.conf"), QLatin1String(key), QLatin1String(value));
        }
        const ScanSettings settings = ScanSettings::load();
        EXPECT_EQ(settings.method, c.method) << c.name;
        EXPECT_EQ(settings.effectiveParallel(), c.parallel) << c.name;
        EXPECT_EQ(settings.perSecond, c.perSecond) << c.name;
    }

    // A key outside the query group is written before save. It is checked afterwards to show that
    // save leaves other keys in place.
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"),
                    QStringLiteral("127.0.0.1:9"));
    ScanSettings settings;
    settings.method = QueryMethod::Rdap;
    settings.parallel = 3;
    settings.perSecond = 7;
    settings.rdapBootstrap = QStringLiteral("/srv/dns.json");
    settings.rdapCaFile = QStringLiteral("/srv/ca.pem");
    ASSERT_TRUE(settings.save());
    const ScanSettings read = ScanSettings::load();
    EXPECT_EQ(read.method, QueryMethod::Rdap);
    EXPECT_EQ(read.parallel, 3);
    EXPECT_EQ(read.perSecond, 7);
    EXPECT_EQ(read.rdapBootstrap, QStringLiteral("/srv/dns.json"));
    EXPECT_EQ(read.rdapCaFile, QStringLiteral("/srv/ca.pem"));
    EXPECT_EQ(QSettings(ScanSettings::path(), QSettings::IniFormat).value(QStringLiteral("registrar/host")),
              QStringLiteral("127.0.0.1:9"));
}

}  // namespace
