// The window's ways of asking: the query settings it edits, RDAP through the window, and a scan that goes
// on after the window was gone without ending it (as after a crash).
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>

#include "rdap_test_server.h"
#include "scanner/scan_journal.h"
#include "scanner/scan_settings.h"
#include "scanner_window_fixture.h"

namespace {

using namespace qg::scanner;

using ScannerQueryWindowTest = ScannerWindowTest;

// The window opens on the registrar page, one request at a time and 不限 per second. Choosing RDAP
// shows four at once but writes no query/parallel key, so the four stays the method's default.
// After the user sets 6 and 3, going back to the page method keeps 6, and both load() and a second
// window read those values back from the file.
TEST_F(ScannerQueryWindowTest, TheQueryControlsEditTheSettingsFile) {
    QComboBox* method = window_->queryMethodBox();
    EXPECT_EQ(method->geometry(), QRect(251, 156, 92, 22));
    EXPECT_EQ(method->currentText(), QStringLiteral("注册商网页"));
    EXPECT_EQ(window_->parallelBox()->value(), 1);
    EXPECT_EQ(window_->perSecondBox()->text(), QStringLiteral("不限"));

    method->setCurrentIndex(1);
    EXPECT_EQ(method->currentText(), QStringLiteral("RDAP"));
    EXPECT_EQ(window_->parallelBox()->value(), 4) << "RDAP asks four at once unless told otherwise";
    QSettings file(ScanSettings::path(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("query/method")).toString(), QStringLiteral("rdap"));
    EXPECT_FALSE(file.contains(QStringLiteral("query/parallel")));
    // Changing the method rewrites the settings file without losing the registrar host the fixture
    // put there.
    EXPECT_EQ(file.value(QStringLiteral("registrar/host")).toString(), server_.hostAndPort());

    window_->parallelBox()->setValue(6);
    window_->perSecondBox()->setValue(3);
    method->setCurrentIndex(0);
    EXPECT_EQ(window_->parallelBox()->value(), 6) << "a number the user chose stays";
    const ScanSettings saved = ScanSettings::load();
    EXPECT_EQ(saved.method, QueryMethod::Page);
    EXPECT_EQ(saved.parallel, 6);
    EXPECT_EQ(saved.perSecond, 3);

    // This window is built from the file alone, so seeing the saved choices here shows they were
    // written to disk and not only held by the first window.
    ScannerWindow again(dialogs_);
    EXPECT_EQ(again.queryMethodBox()->currentIndex(), 0);
    EXPECT_EQ(again.parallelBox()->value(), 6);
    EXPECT_EQ(again.perSecondBox()->value(), 3);
}

// The bootstrap names servers for com and cn only, so org and tk are skipped and reported as soon
// as 开始 is pressed. Two names times the two suffixes left give four rows, ordered by name and then
// by slot, while the closing line counts 2. The fixture's registrar gets no request.
TEST_F(ScannerQueryWindowTest, RdapThroughTheWindowNamesTheDomainsWithoutAServerOnce) {
    qg::testing::RdapTestServer rdap;
    ASSERT_TRUE(rdap.start()) << rdap.why().toStdString();
    home_.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("rdap/bootstrap"),
                     rdap.writeBootstrap({QStringLiteral("com"), QStringLiteral("cn")}));
    // The scan's TLS connections to the local RDAP server are checked against the certificate file
    // that server wrote.
    home_.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("rdap/ca_file"), rdap.caFile());
    window_->queryMethodBox()->setCurrentIndex(1);
    for (const char* tld : {"com", "org", "com.cn", "tk"}) {
        tick(QString::fromLatin1(tld), kFirstTldSlot, kLastTldSlot);
    }
    window_->nameList()->setText(QStringLiteral("taken1\r\nfree1\r\n"));
    button("start")->click();
    EXPECT_EQ(window_->statusLine()->text(), QStringLiteral("没有 RDAP 服务器，跳过：org tk"));
    ASSERT_TRUE(qg::testing::waitFor([this] { return !window_->scanControl().isRunning(); }, 30000));
    const QList<ScanRow> found = rows();
    ASSERT_EQ(found.size(), 4);
    // Slot order: com before com.cn.
    EXPECT_EQ(found.at(0).domain, QStringLiteral("taken1.com"));
    EXPECT_EQ(found.at(0).answer, QStringLiteral("已注册"));
    EXPECT_EQ(found.at(1).domain, QStringLiteral("taken1.com.cn"));
    EXPECT_EQ(found.at(3).domain, QStringLiteral("free1.com.cn"));
    EXPECT_EQ(found.at(3).answer, QStringLiteral("未注册"));
    EXPECT_TRUE(window_->statusLine()->text().startsWith(QStringLiteral("扫描完成：查询了 2 个域名")))
        << window_->statusLine()->text().toStdString();
    EXPECT_TRUE(server_.requests().isEmpty()) << "the registrar's page was not asked";
}

TEST_F(ScannerQueryWindowTest, ABootstrapFileThatCannotBeUsedSaysSoAndScansNothing) {
    const struct {
        const char* name;
        QByteArray content;  // empty: no file
        const char16_t* says;
    } cases[] = {
        {"missing", {}, u"RDAP 服务器列表无法使用：无法读取"},
        {"not json", "{services", u"RDAP 服务器列表无法使用："},
        {"no server for any ticked domain", R"({"services": [[["net"], ["https://127.0.0.1:1/"]]]})",
         u"所选的后缀都没有 RDAP 服务器：com"},
    };
    window_->queryMethodBox()->setCurrentIndex(1);
    tick(QStringLiteral("com"), kFirstTldSlot, kLastTldSlot);
    window_->nameList()->setText(QStringLiteral("a\r\n"));
    for (const auto& c : cases) {
        // The file name carries the length of the case's name (dns-7.json, dns-8.json,
        // dns-31.json), so each case reads its own path and the "missing" case finds no file.
        const QString path = home_.root() + QStringLiteral("/dns-%1.json").arg(QLatin1String(c.name).size());
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        home_.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("rdap/bootstrap"), path);
        dialogs_.messages.clear();
        button("start")->click();
        // Each unusable list stops the scan before it starts and shows exactly one message, which
        // is compared only by its opening words.
        EXPECT_FALSE(window_->scanControl().isRunning()) << c.name;
        ASSERT_EQ(dialogs_.messages.size(), 1) << c.name;
        EXPECT_TRUE(dialogs_.messages.first().text.startsWith(QString::fromUtf16(c.says)))
            << c.name << ": " << dialogs_.messages.first().text.toStdString();
    }
    // None of the three attempts added a row.
    EXPECT_EQ(rows().size(), 0);
}

// The window is gone in the middle of a scan without the scan ending, as when the program is killed: the
// next window asks whether to go on, and every name ends up in the list exactly once.
TEST_F(ScannerQueryWindowTest, AScanCutOffGoesOnWhereItsRecordEndsAndEveryNameIsListedOnce) {
    server_.setFallback([](const RecordedRequest& request) {
        HttpReply reply = qg::testing::registrarPage(qg::testing::askedName(request.target));
        reply.delayMs = 20;  // the scan takes a few seconds: its record is written every second
        return reply;
    });
    QString names;
    // 400 lines, three at once at 20 ms a reply, come to roughly 400 × 20 / 3 ≈ 2.7 s of waiting,
    // which leaves time for a record while the scan still runs.
    for (int i = 1; i <= 400; ++i) {
        names += QStringLiteral("n%1\r\n").arg(i);
    }
    window_->parallelBox()->setValue(3);
    tick(QStringLiteral("com"), kFirstTldSlot, kLastTldSlot);
    window_->nameList()->setText(names);
    button("start")->click();
    // Until the record on disk says some lines are answered.
    ASSERT_TRUE(qg::testing::waitFor(
        [] {
            const std::optional<SavedScan> saved = ScanJournal::read(ScannerWindow::journalFolder());
            return saved && saved->answeredUpTo > 0;
        },
        20000));
    // Had the scan already finished, nothing would be cut off and the record would be gone.
    ASSERT_TRUE(window_->scanControl().isRunning()) << "the list is too short for this test";
    // This destroys the window while its scan runs; the record on disk stays as it was last
    // written.
    window_.reset();

    const std::optional<SavedScan> saved = ScanJournal::read(ScannerWindow::journalFolder());
    ASSERT_TRUE(saved);
    dialogs_.messageAnswers.enqueue(qg::platform::MessageAnswer::Yes);
    window_ = std::make_unique<ScannerWindow>(dialogs_);
    window_->offerToResume();
    ASSERT_EQ(dialogs_.messages.size(), 1);
    // The question names the first line without an answer: answeredUpTo 120, for example, gives 第
    // 121 / 400 行.
    EXPECT_EQ(dialogs_.messages.first().text,
              QStringLiteral("上次扫描在第 %1 / 400 行中断，是否继续？").arg(saved->answeredUpTo + 1));
    // The name list is brought back from the record, not from the destroyed window.
    EXPECT_EQ(window_->nameList()->text(), names);
    ASSERT_TRUE(qg::testing::waitFor([this] { return !window_->scanControl().isRunning(); }, 60000));
    const QList<ScanRow> found = rows();
    // Lines asked again after the record are not listed twice: there are exactly 400 rows, one per
    // line, in line order.
    ASSERT_EQ(found.size(), 400);
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(found.at(i).line, i + 1);
        EXPECT_EQ(found.at(i).domain, QStringLiteral("n%1.com").arg(i + 1));
    }
    EXPECT_FALSE(ScanJournal::read(ScannerWindow::journalFolder())) << "a finished scan leaves no record";

    // Nothing to offer now; and a "no" removes a record.
    window_->offerToResume();
    // The count is unchanged, so only the question about the resumed scan was ever shown.
    EXPECT_EQ(dialogs_.messages.size(), 1);
}

TEST_F(ScannerQueryWindowTest, NoToTheQuestionRemovesTheRecord) {
    ScanJournal journal(ScannerWindow::journalFolder());
    ASSERT_TRUE(journal.begin(QStringLiteral("a\r\nb\r\n"), {QStringLiteral("com")}, QueryMethod::Page, 2));
    dialogs_.messageAnswers.enqueue(qg::platform::MessageAnswer::No);
    window_->offerToResume();
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_EQ(dialogs_.messages.first().text, QStringLiteral("上次扫描在第 1 / 2 行中断，是否继续？"));
    // After 否 the record is deleted and the window stays as new, with an empty list and no scan.
    EXPECT_FALSE(ScanJournal::read(ScannerWindow::journalFolder()));
    EXPECT_TRUE(window_->nameList()->text().isEmpty());
    EXPECT_FALSE(window_->scanControl().isRunning());
}

}  // namespace
