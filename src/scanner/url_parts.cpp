#include "scanner/url_parts.h"

namespace qg::scanner {

namespace {

const QString kScheme = QStringLiteral("http://");

// Index where the host starts: right after the first "http://", or 0.
qsizetype hostStart(const QString& url) {
    const qsizetype scheme = url.indexOf(kScheme);
    return scheme < 0 ? 0 : scheme + kScheme.size();
}

}  // namespace

QString UrlHost(const QString& url, bool keepPort) {
    const qsizetype start = hostStart(url);
    const qsizetype slash = url.indexOf(u'/', start);
    QString host = slash < 0 ? url.mid(start) : url.mid(start, slash - start);
    if (!keepPort) {
        const qsizetype colon = host.indexOf(u':');
        if (colon >= 0) {
            host.truncate(colon);
        }
    }
    return host.toLower();
}

QString UrlPath(const QString& url) {
    // The host runs from its start to the first "/"; offsets are taken in the URL itself, because the host
    // in lower case can be longer ("İ" lowercases to two characters).
    const qsizetype slash = url.indexOf(u'/', hostStart(url));
    return slash < 0 ? QStringLiteral("/") : url.mid(slash);
}

int UrlPort(const QString& url) {
    const QString host = UrlHost(url, true);
    const qsizetype colon = host.indexOf(u':');
    if (colon < 0) {
        return 80;
    }
    // Like a numeric conversion of the text after the colon: leading digits count, the rest is ignored.
    qsizetype end = colon + 1;
    while (end < host.size() && host.at(end).isDigit() && host.at(end).unicode() < 0x80) {
        ++end;
    }
    const QString digits = host.mid(colon + 1, end - colon - 1);
    if (digits.size() > 5 || digits.toInt() > 65535) {
        return -1;
    }
    const int port = digits.toInt();
    return port == 0 ? 80 : port;
}

}  // namespace qg::scanner
