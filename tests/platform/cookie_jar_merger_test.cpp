// Cookies stored in the shared jar while another program holds its lock: nothing waits on the caller's
// thread, nothing is lost, and the order of the replies is kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>

#include "platform/cookie_jar_file.h"
#include "platform/cookie_jar_merger.h"

namespace {

using namespace std::chrono_literals;
using qg::platform::CookieJarMerger;

QNetworkCookie cookie(const QByteArray& line) {
    return QNetworkCookie::parseCookies(line).value(0);
}

// "name=value@domain" of every cookie in the jar, sorted.
QStringList jarContent(const QString& path) {
    QStringList seen;
    for (const QNetworkCookie& c : qg::platform::readCookieJar(path)) {
        seen.append(QString::fromUtf8(c.name() + '=' + c.value() + '@') + c.domain());
    }
    seen.sort();
    return seen;
}

// Runs the event loop until the merger has nothing waiting; false when that takes longer than any retry
// could (the wait ends on the merger's own signal, the limit only guards against a hang).
bool waitUntilMerged(CookieJarMerger& merger) {
    if (merger.pendingCount() == 0) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(&merger, &CookieJarMerger::merged, &loop, [&merger, &loop] {
        if (merger.pendingCount() == 0) {
            loop.quit();
        }
    });
    QTimer::singleShot(20s, &loop, &QEventLoop::quit);
    loop.exec();
    return merger.pendingCount() == 0;
}

class CookieJarMergerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        QObject::connect(&merger_, &CookieJarMerger::merged, &merger_,
                         [this](bool stored) { results_.append(stored); });
    }

    QString jarPath() const { return folder_.filePath(QStringLiteral("quillgate/cookies.txt")); }

    // Another scanner's hold on the jar.
    std::unique_ptr<QLockFile> lockJar() const {
        QDir().mkpath(folder_.filePath(QStringLiteral("quillgate")));
        auto lock = std::make_unique<QLockFile>(jarPath() + QStringLiteral(".lock"));
        EXPECT_TRUE(lock->tryLock(0));
        return lock;
    }

    const QString host_ = QStringLiteral("reg.example.com");
    QTemporaryDir folder_;
    QList<bool> results_;  // of every merge that ended, in order
    CookieJarMerger merger_;
};

TEST_F(CookieJarMergerTest, AFreeJarIsWrittenBeforeMergeReturns) {
    merger_.merge(jarPath(), host_, {cookie("a=1")});
    EXPECT_EQ(merger_.pendingCount(), 0);
    EXPECT_EQ(results_, QList<bool>{true});
    EXPECT_EQ(jarContent(jarPath()), QStringList{"a=1@reg.example.com"});
}

TEST_F(CookieJarMergerTest, WhileAnotherScannerHoldsTheLockTheCookiesWaitAndBothSetsSurvive) {
    const std::unique_ptr<QLockFile> otherScanner = lockJar();
    merger_.merge(jarPath(), host_, {cookie("a=first"), cookie("b=1")});
    merger_.merge(jarPath(), host_, {cookie("a=second")});
    // Both calls came back while the lock was held; the cookies wait instead of being dropped.
    EXPECT_EQ(merger_.pendingCount(), 2);
    EXPECT_TRUE(results_.isEmpty());
    EXPECT_TRUE(jarContent(jarPath()).isEmpty());

    // The other scanner writes its own cookies under its lock, then lets go.
    ASSERT_TRUE(qg::platform::writeCookieJar(jarPath(), {cookie("other=1; domain=.other.example")}));
    otherScanner->unlock();

    ASSERT_TRUE(waitUntilMerged(merger_));
    EXPECT_EQ(results_, (QList<bool>{true, true}));
    EXPECT_EQ(jarContent(jarPath()),
              (QStringList{"a=second@reg.example.com", "b=1@reg.example.com", "other=1@.other.example"}))
        << "the later reply's cookie wins and the other scanner's cookie stays";
}

TEST_F(CookieJarMergerTest, CookiesStillWaitingAtTheEndAreStoredOnceTheLockIsFree) {
    auto merger = std::make_unique<CookieJarMerger>();
    const std::unique_ptr<QLockFile> otherScanner = lockJar();
    merger->merge(jarPath(), host_, {cookie("late=1")});
    ASSERT_EQ(merger->pendingCount(), 1);
    otherScanner->unlock();
    merger.reset();  // the program ends before the next retry
    EXPECT_EQ(jarContent(jarPath()), QStringList{"late=1@reg.example.com"});
}

TEST_F(CookieJarMergerTest, AJarThatCannotBeWrittenIsGivenUpAtOnce) {
    // A file where the jar's folder should be: neither the lock nor the jar can ever be made.
    QFile blocker(folder_.filePath(QStringLiteral("quillgate")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    merger_.merge(jarPath(), host_, {cookie("a=1")});
    EXPECT_EQ(merger_.pendingCount(), 0) << "a jar that cannot be written must not be retried for ever";
    EXPECT_EQ(results_, QList<bool>{false});
    merger_.merge(jarPath(), host_, {});
    EXPECT_EQ(results_, QList<bool>{false}) << "no cookies, nothing to do";
}

}  // namespace
