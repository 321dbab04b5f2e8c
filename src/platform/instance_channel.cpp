#include "platform/instance_channel.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace qg::platform {

namespace {

// What a sender writes: this line, one address a line, then an empty line. The answer is kAnswer.
constexpr QByteArrayView kGreeting = "quillgate-addresses 1\n";
constexpr QByteArrayView kAnswer = "taken\n";
// A handful of links is a few hundred bytes; anything this large is not a sender of ours.
constexpr qsizetype kMaxMessageBytes = 1 << 20;
// A sender that connects and then says nothing is dropped, so that it holds nothing for long.
constexpr int kSenderPatienceMs = 10000;
// Two starts at one moment take turns at the socket; a start holds the turn for a probe and a listen.
constexpr int kTurnWaitMs = 5000;

// Whether the process at the other end of a connected local socket runs as this user. Where the runtime
// folder is missing the socket lives in the shared temporary folder, where another user could be
// listening under our name, or connecting.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                        &size) == 0 &&
           credentials.uid == ::getuid();
}

}  // namespace

QString instanceSocketPath(const QString& programFolder) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(programFolder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    // The user id in the name as well: the temporary folder, unlike the runtime folder, is shared.
    return folder + QStringLiteral("/quillgate-%1-%2.socket").arg(::getuid()).arg(QString::fromLatin1(key));
}

QString addressFromArgument(const QString& argument, const QString& workingFolder) {
    const QString text = argument.trimmed();
    if (text.isEmpty() || text.startsWith(u'-')) {
        return {};
    }
    const QUrl url = QUrl::fromUserInput(text, workingFolder);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return {};
    }
    return url.toString(QUrl::FullyEncoded);
}

HandOverResult handOverAddresses(const QString& socketPath, const QStringList& addresses, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        // A socket file without a listener refuses; no file means no instance at all.
        const bool nobody = socket.error() == QLocalSocket::ServerNotFoundError ||
                            socket.error() == QLocalSocket::ConnectionRefusedError;
        return nobody ? HandOverResult::NoInstance : HandOverResult::NoAnswer;
    }
    if (!peerIsThisUser(socket)) {
        return HandOverResult::NoInstance;  // another user's program: nothing of ours listens there
    }
    QByteArray message(kGreeting.data(), kGreeting.size());
    for (const QString& address : addresses) {
        // A line break would end the address early; a URL never needs one.
        QString line = address;
        line.remove(u'\n').remove(u'\r');
        if (!line.isEmpty()) {
            message += line.toUtf8() + '\n';
        }
    }
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return HandOverResult::NoAnswer;
    }
    QByteArray answer;
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(timeoutMs)) {
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer.startsWith(kAnswer) ? HandOverResult::Delivered : HandOverResult::NoAnswer;
}

InstanceListener::InstanceListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceListener::onNewConnection);
}

InstanceListener::~InstanceListener() = default;

InstanceListener::ListenResult InstanceListener::listen(const QString& socketPath) {
    QDir().mkpath(QFileInfo(socketPath).path());
    // Qt's listen removes whatever socket file is in the way, a live one too: ask first whether someone
    // answers there, and let no other start come between the question and the listen.
    QLockFile turn(socketPath + QStringLiteral(".lock"));
    if (!turn.tryLock(kTurnWaitMs)) {
        errorText_ = QStringLiteral("the lock %1 stays taken").arg(turn.fileName());
        return ListenResult::Failed;
    }
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(2000)) {
        const bool ours = peerIsThisUser(probe);
        probe.disconnectFromServer();
        if (!ours) {
            errorText_ = QStringLiteral("another user's program listens at %1").arg(socketPath);
            return ListenResult::Failed;
        }
        return ListenResult::TakenByRunningInstance;
    }
    if (server_->listen(socketPath)) {
        return ListenResult::Listening;
    }
    errorText_ = server_->errorString();
    return ListenResult::Failed;
}

void InstanceListener::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* patience = new QTimer(socket);
        patience->setSingleShot(true);
        connect(patience, &QTimer::timeout, socket, &QLocalSocket::abort);
        patience->start(kSenderPatienceMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void InstanceListener::readFrom(QLocalSocket* socket) {
    QByteArray bytes = socket->property("qgIncoming").toByteArray() + socket->readAll();
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0) {
        if (bytes.size() > kMaxMessageBytes ||
            (bytes.size() >= kGreeting.size() && !bytes.startsWith(kGreeting))) {
            socket->abort();
            return;
        }
        socket->setProperty("qgIncoming", bytes);
        return;
    }
    socket->setProperty("qgIncoming", QByteArray());
    if (!bytes.startsWith(kGreeting)) {
        socket->abort();
        return;
    }
    QStringList addresses;
    const QByteArray body = bytes.mid(kGreeting.size(), end + 1 - kGreeting.size());
    for (const QByteArray& line : body.split('\n')) {
        if (!line.isEmpty()) {
            addresses.append(QString::fromUtf8(line));
        }
    }
    socket->write(kAnswer.data(), kAnswer.size());
    socket->flush();
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this, [this, addresses] { emit addressesReceived(addresses); }, Qt::QueuedConnection);
}

}  // namespace qg::platform
