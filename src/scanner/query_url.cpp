/*
 * Builds the registrar's query address: tldParameters turns the ticked captions, appended as given
 * without escaping, into one string that queryUrl adds unchanged after the escaped name.
 */
#include "scanner/query_url.h"

#include "scanner/url_bytes.h"

namespace qg::scanner {

QString tldParameters(const QStringList& tickedTldCaptions) {
    QString parameters;
    for (const QString& caption : tickedTldCaptions) {
        parameters += QLatin1String("&tld%5B%5D=") + caption;
    }
    return parameters;
}

QString queryUrl(const QString& registrarHost, const QString& name, const QString& tldParameters) {
    // Written into one buffer of the right size: a scan makes one for every name.
    static constexpr QLatin1StringView kScheme("http://");
    static constexpr QLatin1StringView kQuery("/domain/search.php?checkAvail2=1&domainToCheck=");
    static constexpr QLatin1StringView kEnd("&image12.x=6&image12.y=13");
    const QByteArray escapedName = urlBytes(name, true);  // ASCII
    QString url;
    // The escaped name is ASCII, so its byte count equals the characters it adds and the
    // reservation is exact, with no regrowth during the appends.
    url.reserve(kScheme.size() + registrarHost.size() + kQuery.size() + escapedName.size() +
                tldParameters.size() + kEnd.size());
    url.append(kScheme)
        .append(registrarHost)
        .append(kQuery)
        .append(QLatin1StringView(escapedName))
        .append(tldParameters)
        .append(kEnd);
    return url;
}

}  // namespace qg::scanner
