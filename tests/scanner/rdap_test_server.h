#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An RDAP server over https on 127.0.0.1 (tests/scanner/fixtures/rdap_server.py) with a certificate of a
// certificate authority made for the test with openssl: the scanner trusts it only when given caFile().
namespace qg::testing {

class RdapTestServer {
public:
    RdapTestServer();
    ~RdapTestServer();

    // Makes the authority and the server's certificate, starts the server; false (with why()) on failure.
    bool start();
    QString why() const { return why_; }
    QString caFile() const;
    // "https://127.0.0.1:PORT/"
    QString baseUrl() const;
    // A bootstrap file (IANA's format) in the test's folder: each top-level domain of `tlds` served by
    // base + its own path "<tld>/"; returns its path.
    QString writeBootstrap(const QStringList& tlds) const;
    // Paths asked so far, in the order they came.
    QStringList requests();

private:
    bool run(const QStringList& arguments);

    QTemporaryDir dir_;
    QProcess server_;
    quint16 port_ = 0;
    QStringList requests_;
    QString why_;
};

}  // namespace qg::testing
