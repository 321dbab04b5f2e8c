#pragma once

#include <QString>

// Where a site's saved logins live: one cookie-set file per domain in the program's Data/Cook folder.
namespace qg::accounts {

// Whether domain may name a cookie-set file: a host name of ASCII letters, digits and "-" in dot-separated
// labels (an international name in its ASCII form) or an IP address (IPv6 in brackets, as a page's domain
// gives it). Empty text (about:blank, local files) and anything that could reach another folder are refused.
bool isCookieSetDomain(const QString& domain);

// folder + "/" + domain + ".cok"; empty when the domain is refused.
QString cookieSetPath(const QString& folder, const QString& domain);

// The section of every cookie-set file.
inline QString cookieSetSection() {
    return QStringLiteral("COK");
}

}  // namespace qg::accounts
