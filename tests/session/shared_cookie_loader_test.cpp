// The shared cookie jar at start-up: the cookies of the first pages' hosts go into the profile at once, all
// others only when the rest is loaded, slice by slice, ending with done().
#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

#include "session/shared_cookie_loader.h"
#include "test_files.h"
#include "wait_for.h"

namespace {

using qg::session::SharedCookieLoader;

// The cookies the store reports as added, as "name@domain".
class AddedCookies : public QObject {
public:
    explicit AddedCookies(QWebEngineProfile& profile) {
        connect(profile.cookieStore(), &QWebEngineCookieStore::cookieAdded, this,
                [this](const QNetworkCookie& cookie) {
                    names.insert(QString::fromUtf8(cookie.name()) + u'@' + cookie.domain());
                });
    }
    QSet<QString> names;
};

class SharedCookieLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<QWebEngineProfile>();  // off the record: nothing left on disk
        added_ = std::make_unique<AddedCookies>(*profile_);
        // The store reports cookies once a page has brought the profile's network side up.
        page_ = std::make_unique<QWebEnginePage>(profile_.get());
        QSignalSpy loaded(page_.get(), &QWebEnginePage::loadFinished);
        page_->load(QUrl(QStringLiteral("about:blank")));
        ASSERT_TRUE(qg::testing::waitFor([&] { return loaded.size() == 1; }, 30000));
    }
    void TearDown() override { page_.reset(); }

    // Sets a cookie of its own and waits for it: the store handles cookies in order, so everything set
    // before it has arrived too.
    void settle() {
        QNetworkCookie sentinel("sentinel", QByteArray::number(++sentinels_));
        sentinel.setDomain(QStringLiteral(".sentinel.example"));
        profile_->cookieStore()->setCookie(sentinel);
        ASSERT_TRUE(qg::testing::waitFor(
            [&] { return added_->names.contains(QStringLiteral("sentinel@.sentinel.example")); }));
        added_->names.remove(QStringLiteral("sentinel@.sentinel.example"));
    }

    QString writeJar(const QByteArray& lines) {
        const QString path = dir_.path() + QStringLiteral("/cookies.txt");
        qg::testing::putFileBytes(path, "# Netscape HTTP Cookie File\n" + lines);
        return path;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<AddedCookies> added_;
    std::unique_ptr<QWebEnginePage> page_;
    int sentinels_ = 0;
};

TEST_F(SharedCookieLoaderTest, TheFirstHostsCookiesAtOnceAndTheRestSliceBySlice) {
    QByteArray lines;
    // Many cookies of other sites, so that the rest takes several slices.
    for (int i = 0; i < 3000; ++i) {
        lines += ".filler" + QByteArray::number(i) + ".example\tTRUE\t/\tFALSE\t4102444800\tf\tv\n";
    }
    lines +=
        "www.site.example\tFALSE\t/\tFALSE\t0\thost\t1\n"                 // the host itself, session
        ".site.example\tTRUE\t/\tTRUE\t4102444800\tparent\t2\n"           // a parent domain
        "#HttpOnly_.SITE.example\tTRUE\t/\tFALSE\t4102444800\tonly\t3\n"  // HTTP-only, other case
        ".notsite.example\tTRUE\t/\tFALSE\t4102444800\tnear\t4\n"         // ends like it, is not it
        "other.example\tFALSE\t/\tFALSE\t4102444800\tother\t5\n"
        ".site.example\tTRUE\t/\tFALSE\t1000\texpired\t6\r\n";
    auto* loader = new SharedCookieLoader(profile_.get(), writeJar(lines));
    ASSERT_EQ(SharedCookieLoader::of(profile_.get()), loader);

    loader->loadFor({QStringLiteral("https://www.site.example/page"), QStringLiteral("not an address")});
    settle();
    EXPECT_EQ(added_->names,
              (QSet<QString>{QStringLiteral("host@www.site.example"), QStringLiteral("parent@.site.example"),
                             QStringLiteral("only@.site.example")}));
    EXPECT_FALSE(loader->isDone());

    QSignalSpy done(loader, &SharedCookieLoader::done);
    loader->loadRest();
    loader->loadRest();  // once is enough
    ASSERT_TRUE(qg::testing::waitFor([&] { return done.size() == 1; }, 60000));
    settle();
    EXPECT_TRUE(loader->isDone());
    EXPECT_EQ(added_->names.size(), 3000 + 5) << "every cookie but the expired one";
    EXPECT_TRUE(added_->names.contains(QStringLiteral("near@.notsite.example")));
    EXPECT_TRUE(added_->names.contains(QStringLiteral("other@other.example")));
    EXPECT_FALSE(added_->names.contains(QStringLiteral("expired@.site.example")));
    EXPECT_EQ(done.size(), 1);
}

TEST_F(SharedCookieLoaderTest, AMissingJarIsDoneAtOnce) {
    auto* loader = new SharedCookieLoader(profile_.get(), dir_.path() + QStringLiteral("/none.txt"));
    QSignalSpy done(loader, &SharedCookieLoader::done);
    loader->loadFor({QStringLiteral("http://www.site.example/")});
    loader->loadRest();
    EXPECT_EQ(done.size(), 1);
    settle();
    EXPECT_TRUE(added_->names.isEmpty());
}

}  // namespace
