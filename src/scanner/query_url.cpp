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
    return QLatin1String("http://") + registrarHost +
           QLatin1String("/domain/search.php?checkAvail2=1&domainToCheck=") +
           QString::fromLatin1(urlBytes(name, true)) + tldParameters +
           QLatin1String("&image12.x=6&image12.y=13");
}

}  // namespace qg::scanner
