#include "rdap_test_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qg::testing {

RdapTestServer::RdapTestServer() = default;

// The process is killed, and the wait of up to 5 s lets it finish before the QProcess is
// destroyed.
RdapTestServer::~RdapTestServer() {
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

// Each openssl step runs in the temporary folder, so the relative file names in the arguments land
// there. A timeout after 30 s, a crash or a non-zero exit fails the step, and the arguments and
// openssl's stderr are kept in why_.
bool RdapTestServer::run(const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(dir_.path());
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        why_ = QStringLiteral("openssl %1: %2")
                   .arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

bool RdapTestServer::start() {
    if (!dir_.isValid()) {
        why_ = dir_.errorString();
        return false;
    }
    QFile extensions(dir_.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        return false;
    }
    extensions.write(
        "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
        "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    // These arguments are shared by both key requests: a new P-256 EC key, written without a
    // passphrase.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The three steps depend on each other, so their order matters. First a self-signed authority
    // valid for 2 days is made, then the server key and its signing request, and then the
    // authority signs the request with the extensions.
    if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
             QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                         QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=Quillgate test authority")}) ||
        !run(QStringList{QStringLiteral("req")} + ec +
             QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                         QStringLiteral("server.csr"), QStringLiteral("-subj"),
                         QStringLiteral("/CN=127.0.0.1")}) ||
        !run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
              QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
              QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
              QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")})) {
        return false;
    }
    // RDAP_SERVER_SCRIPT is a macro that holds the script's path, and the certificate and key are
    // passed to it as arguments.
    server_.start(QStringLiteral("python3"),
                  {QStringLiteral(RDAP_SERVER_SCRIPT), dir_.filePath(QStringLiteral("server.pem")),
                   dir_.filePath(QStringLiteral("server.key"))});
    // The script has up to 15 s to print its first line.
    if (!server_.waitForReadyRead(15000)) {
        why_ = QStringLiteral("the RDAP server did not start: ") +
               QString::fromLocal8Bit(server_.readAllStandardError());
        return false;
    }
    // The first line is taken as the port. A line that is not a number gives 0, and start then
    // reports failure.
    port_ = static_cast<quint16>(server_.readLine().trimmed().toUInt());
    return port_ != 0;
}

QString RdapTestServer::caFile() const {
    return dir_.filePath(QStringLiteral("ca.pem"));
}

QString RdapTestServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(port_);
}

QString RdapTestServer::writeBootstrap(const QStringList& tlds) const {
    QJsonArray services;
    for (const QString& tld : tlds) {
        // Each TLD becomes one service entry of the form [[tld], [baseUrl + tld + "/"]].
        services.append(QJsonArray{QJsonArray{tld}, QJsonArray{baseUrl() + tld + u'/'}});
    }
    const QString path = dir_.filePath(QStringLiteral("dns.json"));
    QFile file(path);
    // The path is returned even when the file could not be written.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                             {QStringLiteral("services"), services}})
                       .toJson());
    }
    return path;
}

QStringList RdapTestServer::requests() {
    // Only whole lines are read. Lines that do not start with "GET " are dropped, and the paths
    // are added to those collected by earlier calls.
    while (server_.canReadLine()) {
        const QString line = QString::fromUtf8(server_.readLine()).trimmed();
        if (line.startsWith(QLatin1String("GET "))) {
            requests_.append(line.mid(4));
        }
    }
    return requests_;
}

}  // namespace qg::testing
