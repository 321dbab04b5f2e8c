// The hand-over of addresses from a later start to the running instance: what arrives, in which order,
// and what happens when nobody, a dead socket, a second listener or a stranger is at the other end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/instance_channel.h"
#include "wait_for.h"

namespace {

using qg::platform::addressFromArgument;
using qg::platform::handOverAddresses;
using qg::platform::HandOverResult;
using qg::platform::InstanceListener;
using ListenResult = InstanceListener::ListenResult;

// Runs work on a thread of its own (the sender blocks) while this thread serves the listener's events.
template <typename Result>
Result whileServing(const std::function<Result()>& work) {
    Result result{};
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(); }));
    worker->start();
    qg::testing::waitFor([&] { return worker->isFinished(); }, 30000);
    worker->wait();
    return result;
}

HandOverResult handOverWhileServing(const QString& path, const QStringList& addresses, int timeoutMs = 5000) {
    return whileServing<HandOverResult>([&] { return handOverAddresses(path, addresses, timeoutMs); });
}

// A socket file that nobody listens on, as an instance that was killed leaves it.
bool makeDeadSocketFile(const QString& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), native.size());
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound && QFile::exists(path);
}

class InstanceChannelTest : public ::testing::Test {
protected:
    QString socketPath() const { return dir_.path() + QStringLiteral("/instance.socket"); }

    QTemporaryDir dir_;
};

struct HandOverCase {
    const char* name;
    QStringList sent;
    QStringList received;
};

class HandOverTest : public InstanceChannelTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, TheRunningInstanceGetsTheAddressesInOrder) {
    InstanceListener listener;
    ASSERT_EQ(listener.listen(socketPath()), ListenResult::Listening) << listener.errorText().toStdString();
    QSignalSpy received(&listener, &InstanceListener::addressesReceived);

    EXPECT_EQ(handOverWhileServing(socketPath(), GetParam().sent), HandOverResult::Delivered);
    ASSERT_TRUE(qg::testing::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverTest,
    ::testing::Values(
        HandOverCase{"SeveralInOrder",
                     {QStringLiteral("http://127.0.0.1:8080/b"), QStringLiteral("http://127.0.0.1:8080/a"),
                      QStringLiteral("file:///tmp/%E4%B8%AD%E6%96%87.html")},
                     {QStringLiteral("http://127.0.0.1:8080/b"), QStringLiteral("http://127.0.0.1:8080/a"),
                      QStringLiteral("file:///tmp/%E4%B8%AD%E6%96%87.html")}},
        HandOverCase{"UnencodedCjkArrivesWhole",
                     {QStringLiteral("http://例子.测试/路径")},
                     {QStringLiteral("http://例子.测试/路径")}},
        HandOverCase{"LineBreaksCannotSplitAnAddress",
                     {QStringLiteral("http://a.example/x\ny"), QString()},
                     {QStringLiteral("http://a.example/xy")}},
        HandOverCase{"None", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceChannelTest, WithoutAnInstanceNothingIsDelivered) {
    EXPECT_EQ(handOverAddresses(socketPath(), {QStringLiteral("http://a.example/")}, 2000),
              HandOverResult::NoInstance);

    // A socket left by a killed instance is refused, then replaced by the next listener.
    ASSERT_TRUE(makeDeadSocketFile(socketPath()));
    EXPECT_EQ(handOverAddresses(socketPath(), {QStringLiteral("http://a.example/")}, 2000),
              HandOverResult::NoInstance);
    InstanceListener listener;
    ASSERT_EQ(listener.listen(socketPath()), ListenResult::Listening) << listener.errorText().toStdString();
    EXPECT_EQ(handOverWhileServing(socketPath(), {QStringLiteral("http://a.example/")}),
              HandOverResult::Delivered);
}

TEST_F(InstanceChannelTest, ASecondListenerLeavesTheRunningOneInPlace) {
    InstanceListener first;
    ASSERT_EQ(first.listen(socketPath()), ListenResult::Listening);
    QSignalSpy received(&first, &InstanceListener::addressesReceived);

    // The probe of the live socket needs no answer from the first listener: a connect to a listening Unix
    // socket completes in the kernel's backlog.
    InstanceListener second;
    EXPECT_EQ(second.listen(socketPath()), ListenResult::TakenByRunningInstance);

    EXPECT_EQ(handOverWhileServing(socketPath(), {QStringLiteral("http://b.example/")}),
              HandOverResult::Delivered);
    ASSERT_TRUE(qg::testing::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("http://b.example/")});
}

struct StrangerCase {
    const char* name;
    QByteArray bytes;
};

class StrangerTest : public InstanceChannelTest, public ::testing::WithParamInterface<StrangerCase> {};

TEST_P(StrangerTest, IsDroppedAndTheNextSenderStillServed) {
    InstanceListener listener;
    ASSERT_EQ(listener.listen(socketPath()), ListenResult::Listening);
    QSignalSpy received(&listener, &InstanceListener::addressesReceived);

    const QString path = socketPath();
    const QByteArray bytes = GetParam().bytes;
    const bool dropped = whileServing<bool>([&] {
        QLocalSocket stranger;
        stranger.connectToServer(path);
        if (!stranger.waitForConnected(5000)) {
            return false;
        }
        stranger.write(bytes);
        stranger.waitForBytesWritten(5000);
        // The listener closes the connection without answering.
        const bool closed =
            stranger.state() == QLocalSocket::UnconnectedState || stranger.waitForDisconnected(20000);
        return closed && !stranger.readAll().contains("taken");
    });
    EXPECT_TRUE(dropped);

    // The sentinel: a proper sender afterwards is the only one whose addresses arrive.
    EXPECT_EQ(handOverWhileServing(path, {QStringLiteral("http://c.example/")}), HandOverResult::Delivered);
    ASSERT_TRUE(qg::testing::waitFor([&] { return received.size() >= 1; }));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("http://c.example/")});
}

INSTANTIATE_TEST_SUITE_P(Cases, StrangerTest,
                         ::testing::Values(StrangerCase{"OtherProtocol",
                                                        QByteArray("GET / HTTP/1.0\r\n\r\nhttp://x/\n\n")},
                                           StrangerCase{"NeverEnding", QByteArray("quillgate-addresses 1\n") +
                                                                           QByteArray(1100 * 1024, 'a')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceChannelTest, AListenerThatNeverAnswersIsNoInstanceThatTookThem) {
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socketPath()));
    EXPECT_EQ(handOverWhileServing(socketPath(), {QStringLiteral("http://d.example/")}, 1000),
              HandOverResult::NoAnswer);
}

TEST(InstanceSocketPathTest, OneSocketPerProgramFolder) {
    const QString a = qg::platform::instanceSocketPath(QStringLiteral("/home/u/.local/share/quillgate"));
    EXPECT_EQ(a, qg::platform::instanceSocketPath(QStringLiteral("/home/u/.local/share//quillgate/")));
    EXPECT_NE(a, qg::platform::instanceSocketPath(QStringLiteral("/tmp/other/quillgate")));
    EXPECT_LT(QFile::encodeName(a).size(), 100) << "a Unix socket path has to fit sun_path";
}

struct ArgumentCase {
    const char* name;
    QString argument;
    QString address;  // with "%HERE%" for the working folder; empty: not an address
};

class AddressArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(AddressArgumentTest, ReadsWhatAUserOrADesktopPasses) {
    QTemporaryDir here;
    QFile page(here.path() + QStringLiteral("/页面.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QString expected = GetParam().address;
    expected.replace(QStringLiteral("%HERE%"), QUrl::fromLocalFile(here.path()).toString(QUrl::FullyEncoded));
    EXPECT_EQ(addressFromArgument(GetParam().argument, here.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressArgumentTest,
                         ::testing::Values(ArgumentCase{"Url", QStringLiteral("https://example.org/a?b=c#d"),
                                                        QStringLiteral("https://example.org/a?b=c#d")},
                                           ArgumentCase{"HostAlone", QStringLiteral("example.org"),
                                                        QStringLiteral("http://example.org")},
                                           ArgumentCase{"RelativeFile", QStringLiteral("页面.html"),
                                                        QStringLiteral("%HERE%/%E9%A1%B5%E9%9D%A2.html")},
                                           ArgumentCase{"AboutBlank", QStringLiteral("about:blank"),
                                                        QStringLiteral("about:blank")},
                                           ArgumentCase{"Empty", QStringLiteral("  "), QString()},
                                           ArgumentCase{"Option", QStringLiteral("--new-window"), QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
