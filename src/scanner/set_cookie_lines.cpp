#include "scanner/set_cookie_lines.h"

namespace qg::scanner {

namespace {

const QByteArray kSetCookie = "Set-Cookie:";

}  // namespace

QList<SetCookieLine> setCookieLines(const QByteArray& headerText) {
    QList<SetCookieLine> lines;
    for (QByteArray line : headerText.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Only a header whose name is Set-Cookie: a line such as "X-Set-Cookie: …" is not one.
        if (line.size() < kSetCookie.size() ||
            line.left(kSetCookie.size()).compare(kSetCookie, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // The space after the colon is optional, as for any header.
        const QByteArray rest = line.mid(kSetCookie.size()).trimmed();
        const qsizetype equals = rest.indexOf('=');
        if (equals < 0) {
            continue;
        }
        lines.append({rest.left(equals), rest.mid(equals + 1)});
    }
    return lines;
}

QList<QNetworkCookie> cookiesOf(const QList<SetCookieLine>& lines) {
    QList<QNetworkCookie> cookies;
    for (const SetCookieLine& line : lines) {
        cookies += QNetworkCookie::parseCookies(line.name + '=' + line.data);
    }
    return cookies;
}

}  // namespace qg::scanner
