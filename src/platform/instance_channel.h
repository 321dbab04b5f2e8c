#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running quillgate per user profile: a second start hands its addresses to the running one over a
// local socket and ends, so that links opened from other programs land in the browser already open.
namespace qg::platform {

// The socket of the instance that keeps its files in programFolder: in the user's runtime folder, named
// after the folder, so that two profiles (and tests with their own homes) never meet.
QString instanceSocketPath(const QString& programFolder);

// An address given on the command line as the address to open: a URL, a host, or a path of an existing
// file (relative to workingFolder). Empty for what is none of these (an empty text, an option).
QString addressFromArgument(const QString& argument, const QString& workingFolder);

enum class HandOverResult {
    Delivered,   // the running instance took the addresses
    NoInstance,  // nothing listens at the socket
    NoAnswer,    // something listens but did not take them in time
};

// Sends addresses to the instance listening at socketPath and waits up to timeoutMs for it to take them.
// A listener run by another user is no instance: it gets nothing. Blocks the calling thread; needs no
// event loop.
HandOverResult handOverAddresses(const QString& socketPath, const QStringList& addresses, int timeoutMs);

// The running instance's end of the socket.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    enum class ListenResult {
        Listening,
        TakenByRunningInstance,  // another instance answers at the socket
        Failed,
    };

    explicit InstanceListener(QObject* parent = nullptr);
    ~InstanceListener() override;

    // Listens at socketPath, only for this user (connections from other users are dropped). A socket file
    // left by an instance that ended without removing it is replaced; a live one is left alone, and one of
    // another user's is a failure. Two starts at one moment take turns (a lock file beside the socket), so
    // that one never replaces the socket of the other.
    ListenResult listen(const QString& socketPath);
    QString errorText() const { return errorText_; }

signals:
    // Addresses a later start handed over, in the order given; emitted after the sender was answered, so
    // that a message box shown while opening them does not keep the sender waiting.
    void addressesReceived(const QStringList& addresses);

private:
    void onNewConnection();
    void readFrom(QLocalSocket* socket);

    QLocalServer* server_;
    QString errorText_;
};

}  // namespace qg::platform
