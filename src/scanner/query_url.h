#pragma once

#include <QString>
#include <QStringList>

// The registrar's domain-query address for one name.
namespace qg::scanner {

// The answer cells of the registrar's page: sub-match 1 is the domain, sub-match 2 the registered-or-not
// text.
inline constexpr char16_t kAnswerPattern[] = u"<td bgcolor=\"#FFFFFF\" class=\"ll\">(.*?)<.*?>(.*?)<";

// "&tld%5B%5D=" + caption for every ticked top-level domain, in slot order; empty when none is ticked.
QString tldParameters(const QStringList& tickedTldCaptions);

// "http://" + host + "/domain/search.php?checkAvail2=1&domainToCheck=" + name + TLD parameters
// + "&image12.x=6&image12.y=13". The name goes in as written on its line ("%41" stays "%41"), changed only
// where a URL cannot carry it as it stands (see urlBytes): a space as %20, "#" as %23, Chinese as the
// %XX escapes of its UTF-8 bytes.
QString queryUrl(const QString& registrarHost, const QString& name, const QString& tldParameters);

}  // namespace qg::scanner
