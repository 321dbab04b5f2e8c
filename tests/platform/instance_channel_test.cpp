// The hand-over of addresses from a later start to the running instance: what arrives, in which order,
// and what happens when nobody, a dead socket, a second listener or a stranger is at the other end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <csignal>

#include <QCoreApplication>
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
    // Value-initialized, then written by the worker. It is read only after wait() has joined the
    // thread.
    Result result{};
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(); }));
    worker->start();
    // Waits for up to 30000 ms while this thread keeps handling events. The wait() after it makes
    // sure the lambda's write to result has finished.
    qg::testing::waitFor([&] { return worker->isFinished(); }, 30000);
    worker->wait();
    return result;
}

// The 5000 ms default gives the hand-over its own limit, well inside whileServing's 30000 ms.
HandOverResult handOverWhileServing(const QString& path, const QStringList& addresses, int timeoutMs = 5000) {
    return whileServing<HandOverResult>([&] { return handOverAddresses(path, addresses, timeoutMs); });
}

// A socket file that nobody listens on, as an instance that was killed leaves it.
bool makeDeadSocketFile(const QString& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The address is zero-filled first, so a path shorter than sun_path ends with a zero byte
    // after the copy.
    std::memcpy(address.sun_path, native.constData(), native.size());
    // bind creates the socket file. Closing without listen leaves that file behind with nobody
    // accepting on it.
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound && QFile::exists(path);
}

class InstanceChannelTest : public ::testing::Test {
protected:
    // Each test has its own temporary folder, so no two tests share a socket file.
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

    // The hand-over runs on a worker thread because it blocks, while this thread lets the listener
    // accept and read.
    EXPECT_EQ(handOverWhileServing(socketPath(), GetParam().sent), HandOverResult::Delivered);
    ASSERT_TRUE(qg::testing::waitFor([&] { return received.size() == 1; }));
    // The first argument of the first emission: the whole list arrives in one signal.
    EXPECT_EQ(received.at(0).at(0).toStringList(), GetParam().received);
}

// LineBreaksCannotSplitAnAddress: the line break inside an address is removed rather than
// splitting it, and the empty address is dropped. None: an empty list is still delivered, as one
// signal carrying an empty list.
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
    // With no socket file at all, the hand-over finds no instance within its 2000 ms.
    EXPECT_EQ(handOverAddresses(socketPath(), {QStringLiteral("http://a.example/")}, 2000),
              HandOverResult::NoInstance);

    // A socket left by a killed instance is refused, then replaced by the next listener.
    ASSERT_TRUE(makeDeadSocketFile(socketPath()));
    // A bound socket file that nobody listens on is treated the same way as no file: NoInstance.
    EXPECT_EQ(handOverAddresses(socketPath(), {QStringLiteral("http://a.example/")}, 2000),
              HandOverResult::NoInstance);
    InstanceListener listener;
    // Listening succeeds over the dead file, which the test then uses to deliver.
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
    // The second start is told an instance is running and does not replace the socket, so the
    // first listener still receives the next hand-over.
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

// The stranger's bytes must make the listener close the connection without the "taken" reply and
// without any signal, while it keeps serving later senders.
TEST_P(StrangerTest, IsDroppedAndTheNextSenderStillServed) {
    InstanceListener listener;
    ASSERT_EQ(listener.listen(socketPath()), ListenResult::Listening);
    QSignalSpy received(&listener, &InstanceListener::addressesReceived);

    const QString path = socketPath();
    const QByteArray bytes = GetParam().bytes;
    const bool dropped = whileServing<bool>([&] {
        QLocalSocket stranger;
        stranger.connectToServer(path);
        // A connection that never forms makes the result false, so dropped then fails rather than
        // passing unchecked.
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
    // Exactly one emission: the stranger's bytes produced none of their own.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("http://c.example/")});
}

// OtherProtocol sends an HTTP request line instead of the header. NeverEnding sends the header
// followed by a long run of bytes with no line break.
INSTANTIATE_TEST_SUITE_P(Cases, StrangerTest,
                         ::testing::Values(StrangerCase{"OtherProtocol",
                                                        QByteArray("GET / HTTP/1.0\r\n\r\nhttp://x/\n\n")},
                                           StrangerCase{"NeverEnding", QByteArray("quillgate-addresses 1\n") +
                                                                           QByteArray(1100 * 1024, 'a')}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain QLocalServer accepts the connection but never replies, so after 1000 ms the sender
// reports NoAnswer rather than Delivered.
TEST_F(InstanceChannelTest, AListenerThatNeverAnswersIsNoInstanceThatTookThem) {
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socketPath()));
    EXPECT_EQ(handOverWhileServing(socketPath(), {QStringLiteral("http://d.example/")}, 1000),
              HandOverResult::NoAnswer);
}

// Two starts at one moment: one listens, the other finds it, and the socket file is the listening one's.
TEST_F(InstanceChannelTest, TwoStartsAtOneMomentNeverReplaceEachOthersSocket) {
    const QString path = socketPath();
    // Repeated 20 times, since two racing starts may order themselves differently in each round.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Each thread builds its listener, then spins until both are ready, so the two listen
        // calls start as close together as possible.
        std::atomic<int> ready{0};
        std::array<std::unique_ptr<InstanceListener>, 2> listeners;
        std::array<ListenResult, 2> results{};
        std::array<std::unique_ptr<QThread>, 2> starts;
        for (int i = 0; i < 2; ++i) {
            starts[i].reset(QThread::create([&, i] {
                auto listener = std::make_unique<InstanceListener>();
                ++ready;
                while (ready < 2) {
                }
                results[i] = listener->listen(path);
                // Moved to the main thread before its worker thread ends, so its later events and
                // its destruction happen on the thread that runs the event loop.
                listener->moveToThread(QCoreApplication::instance()->thread());
                listeners[i] = std::move(listener);
            }));
        }
        for (auto& start : starts) {
            start->start();
        }
        for (auto& start : starts) {
            start->wait();
        }
        const int listening =
            int(results[0] == ListenResult::Listening) + int(results[1] == ListenResult::Listening);
        // Exactly one start listens, whichever thread wins.
        ASSERT_EQ(listening, 1) << int(results[0]) << " " << int(results[1]);
        const int winner = results[0] == ListenResult::Listening ? 0 : 1;
        EXPECT_EQ(results[1 - winner], ListenResult::TakenByRunningInstance);
        // The delivery must reach the winner, showing that the socket file belongs to the
        // listening instance.
        QSignalSpy received(listeners[winner].get(), &InstanceListener::addressesReceived);
        EXPECT_EQ(handOverWhileServing(path, {QStringLiteral("http://e.example/")}),
                  HandOverResult::Delivered);
        EXPECT_TRUE(qg::testing::waitFor([&] { return received.size() == 1; }));
        // Destroys both listeners and removes the socket file, so the next round starts from an
        // empty folder.
        listeners = {};
        QFile::remove(path);
    }
}

// Another user at the socket: the sender gives nothing to another user's listener, and a listener drops
// another user's sender. Needs root, to run a child as another user.
TEST_F(InstanceChannelTest, AnotherUsersEndGetsNothingAndGivesNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    constexpr uid_t kStranger = 65534;
    // The temporary folder is opened to everyone so the child, after setuid, can create its socket
    // there.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
    const QByteArray native = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), native.size());

    // A stranger's listener at our socket's name: it answers as an instance would, and must get nothing.
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t listenerChild = ::fork();
    ASSERT_GE(listenerChild, 0);
    if (listenerChild == 0) {
        ::close(toParent[0]);
        // Exit code 2 means setuid failed and 3 means the socket could not be set up. Either way
        // the parent's read of the mark gets no byte, and its assertion fails.
        if (::setuid(kStranger) != 0) {
            ::_exit(2);
        }
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(server, 4) != 0) {
            ::_exit(3);
        }
        (void)!::write(toParent[1], "L", 1);
        // Waits for the hand-over below, reads one chunk, then answers as a running instance
        // would.
        const int connection = ::accept(server, nullptr, nullptr);
        char buffer[4096];
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        ::send(connection, "taken\n", 6, MSG_NOSIGNAL);
        if (got > 0) {
            (void)!::write(toParent[1], buffer, size_t(got));
        }
        ::close(toParent[1]);
        // Still listening, as a program would, until the test ends it.
        for (;;) {
            ::pause();
        }
    }
    ::close(toParent[1]);
    char mark = 0;
    // The hand-over starts only after the stranger's socket is listening.
    ASSERT_EQ(::read(toParent[0], &mark, 1), 1);
    // The socket belongs to another user, so no address may be sent and the result is NoInstance.
    EXPECT_EQ(handOverAddresses(socketPath(), {QStringLiteral("http://secret.example/")}, 3000),
              HandOverResult::NoInstance);
    InstanceListener refused;
    // Listening at a socket file owned by another user fails outright, instead of being treated as
    // a running instance or taken over.
    EXPECT_EQ(refused.listen(socketPath()), ListenResult::Failed);
    ::kill(listenerChild, SIGKILL);
    ::waitpid(listenerChild, nullptr, 0);
    QByteArray leaked;
    char buffer[4096];
    // Reads to end of file: the child is dead and the parent closed its own write end earlier, so
    // the loop ends.
    for (ssize_t got; (got = ::read(toParent[0], buffer, sizeof buffer)) > 0;) {
        leaked.append(buffer, got);
    }
    ::close(toParent[0]);
    EXPECT_FALSE(leaked.contains("secret")) << leaked.toStdString();
    // Removes the stranger's socket file so the listener below can bind the same name.
    QFile::remove(socketPath());

    // Our listener, its socket opened to everyone: a stranger's addresses are dropped.
    InstanceListener listener;
    ASSERT_EQ(listener.listen(socketPath()), ListenResult::Listening);
    // Makes the socket connectable by every user, so only the listener's own check of the sender
    // can refuse the stranger.
    ASSERT_EQ(::chmod(native.constData(), 0777), 0);
    QSignalSpy received(&listener, &InstanceListener::addressesReceived);
    const pid_t senderChild = ::fork();
    ASSERT_GE(senderChild, 0);
    // The child sends a well-formed header, one address and the closing empty line. It exits with
    // 4 if it got any answer, and with 0 if the connection was closed without one.
    if (senderChild == 0) {
        if (::setuid(kStranger) != 0) {
            ::_exit(2);
        }
        const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(3);
        }
        const char message[] = "quillgate-addresses 1\nhttp://planted.example/\n\n";
        (void)!::write(connection, message, sizeof message - 1);
        char answer[16];
        ::_exit(::read(connection, answer, sizeof answer) > 0 ? 4 : 0);
    }
    int status = -1;
    ASSERT_TRUE(
        qg::testing::waitFor([&] { return ::waitpid(senderChild, &status, WNOHANG) == senderChild; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The sentinel: our own sender afterwards is the only one whose addresses arrive.
    EXPECT_EQ(handOverWhileServing(socketPath(), {QStringLiteral("http://own.example/")}),
              HandOverResult::Delivered);
    ASSERT_TRUE(qg::testing::waitFor([&] { return received.size() >= 1; }));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("http://own.example/")});
}

// The path depends only on the folder, not on how it is spelled: a doubled slash or a trailing
// slash give the same socket, and another folder gives a different one.
TEST(InstanceSocketPathTest, OneSocketPerProgramFolder) {
    const QString a = qg::platform::instanceSocketPath(QStringLiteral("/home/u/.local/share/quillgate"));
    EXPECT_EQ(a, qg::platform::instanceSocketPath(QStringLiteral("/home/u/.local/share//quillgate/")));
    EXPECT_NE(a, qg::platform::instanceSocketPath(QStringLiteral("/tmp/other/quillgate")));
    // Kept well under the sun_path size of a Unix socket address.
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
    // The file exists in the working folder, so the relative argument below names a real file.
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QString expected = GetParam().address;
    // The working folder's file URL is fully encoded, matching the percent-encoded file name in
    // the expected address.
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
