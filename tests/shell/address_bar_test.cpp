// The address bar end to end: Enter opens text with a dot as typed and searches other text with the
// selected engine, whose request reaches the (local) engine host with the words as GBK bytes.
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "common/gbk_text.h"
#include "shell_window_fixture.h"

namespace qg::shell::testing {
namespace {

class AddressBarTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/a.html", QStringLiteral("Page A"), "<p>A</p>");
        server.setFallback([](const qg::testing::RecordedRequest&) {
            return qg::testing::LocalHttpServer::html("<title>Results</title><p>results</p>");
        });
        setHomePage(url("/a.html"));
        openWindow();
        ASSERT_TRUE(waitForLoad(browser(0), url("/a.html")));
    }

    void typeAndEnter(const QString& text) {
        addressBox()->lineEdit()->selectAll();
        addressBox()->setEditText(text);
        // The key goes where the keyboard sends it: to the box, which hands it to its edit field.
        QTest::keyClick(addressBox(), Qt::Key_Return);
    }

    // The request line target of the first request whose path is path, waiting for it.
    QByteArray requestedTarget(const QByteArray& path) {
        QByteArray target;
        waitFor([&] {
            for (const auto& request : server.requests()) {
                if (request.path() == path) {
                    target = request.target;
                    return true;
                }
            }
            return false;
        });
        return target;
    }
};

struct EngineCase {
    int index;
    const char* words;
    const char* path;
    const char* target;
};

const EngineCase engineCases[] = {
    {0, "quillgate", "/s", "/s?cl=3&wd=quillgate"},
    {1, "quillgate", "/search",
     "/search?complete=1&hl=zh-CN&btnG=Google+%E6%90%9C%E7%B4%A2&meta=&q=quillgate"},
    {2, "quillgate", "/search", "/search?suffix=&restype=-1&id=2&search=quillgate"},
    // Chinese words as GBK bytes, a space as %20.
    {0, "你好 世界", "/s", "/s?cl=3&wd=%C4%E3%BA%C3%20%CA%C0%BD%E7"},
    // An empty text searches the bare prefix.
    {0, "", "/s", "/s?cl=3&wd="},
};

// One window for the table: each search opens a tab of its own.
TEST_F(AddressBarTest, WordsWithoutADotAreSearchedInANewTab) {
    for (const EngineCase& c : engineCases) {
        SCOPED_TRACE(::testing::Message() << "engine " << c.index << ", words \"" << c.words << '"');
        const int tabsBefore = tabCount();
        searchEngineBox()->setCurrentIndex(c.index);
        server.clearRequests();
        typeAndEnter(QString::fromUtf8(c.words));
        ASSERT_EQ(tabCount(), tabsBefore + 1);
        EXPECT_EQ(requestedTarget(c.path), QByteArray(c.target));
        EXPECT_TRUE(waitFor([&] { return tabBar()->tabText(tabsBefore) == QStringLiteral("Results..."); }));
    }
}

TEST_F(AddressBarTest, TextWithADotOpensAsTypedWithoutAScheme) {
    typeAndEnter(server.hostAndPort() + QStringLiteral("/a.html"));
    ASSERT_EQ(tabCount(), 2);
    EXPECT_EQ(tabBar()->tabText(1), server.hostAndPort() + QStringLiteral("/a.html"));
    EXPECT_TRUE(waitForLoad(browser(1), url("/a.html")));
}

TEST_F(AddressBarTest, EveryEnterAddsTheTextToTheListDuplicatesIncluded) {
    typeAndEnter(QStringLiteral("first"));
    typeAndEnter(QStringLiteral("first"));
    typeAndEnter(QStringLiteral("second"));
    ASSERT_EQ(addressBox()->count(), 3);
    EXPECT_EQ(addressBox()->itemText(0), QStringLiteral("first"));
    EXPECT_EQ(addressBox()->itemText(1), QStringLiteral("first"));
    EXPECT_EQ(addressBox()->itemText(2), QStringLiteral("second"));
    EXPECT_EQ(tabCount(), 4);
}

TEST_F(AddressBarTest, OtherKeysAreLeftToTheBox) {
    addressBox()->setEditText(QString());
    QTest::keyClicks(addressBox(), QStringLiteral("abc"));
    QTest::keyClick(addressBox(), Qt::Key_Tab);
    EXPECT_EQ(addressBox()->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(tabCount(), 1);
    EXPECT_EQ(addressBox()->count(), 0);
}

}  // namespace
}  // namespace qg::shell::testing
