#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// Which RDAP server answers for which top-level domain, read from a bootstrap file in the format IANA
// publishes (dns.json): {"services": [[["com", "net"], ["https://rdap.example/"]], ...]}.
namespace qg::scanner {

class RdapBootstrap {
public:
    // The copy that ships with the program.
    static RdapBootstrap builtIn();
    // Parses a bootstrap file; std::nullopt with the reason in *error when it is not one.
    static std::optional<RdapBootstrap> parse(const QByteArray& json, QString* error);
    // Reads the file at path (the built-in copy when path is empty).
    static std::optional<RdapBootstrap> load(const QString& path, QString* error);

    // The base address (ending in "/") of the server for a top-level domain such as "com" or "com.cn":
    // the entry of the longest label suffix that has one ("com.cn" falls back to "cn"); empty when none.
    QString serverFor(const QString& tld) const;
    int size() const { return static_cast<int>(servers_.size()); }

private:
    QHash<QString, QString> servers_;  // lower-case ASCII label(s) -> https base address
};

// The RDAP address of a domain: base + "domain/" + the name's ASCII (punycode) form. Empty when the
// name cannot be written as a domain name (an empty label, a character IDNA refuses).
QString rdapDomainUrl(const QString& base, const QString& name, const QString& tld);

}  // namespace qg::scanner
