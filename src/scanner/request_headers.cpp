#include "scanner/request_headers.h"

#include "common/gbk_text.h"

namespace qg::scanner {

QString completeRequestHeaders(const QString& extraHeaders, const QString& url, bool post,
                               qsizetype postDataLength) {
    QString headers = extraHeaders;
    // Only the caller's lines are searched: the lines added here name none of the others, and a search
    // of them (for every request of a scan) would cost more than the rest of the request's set-up.
    const auto lacks = [&extraHeaders](const char* name) {
        return extraHeaders.isEmpty() || !text::containsIgnoreCase(extraHeaders, QString::fromLatin1(name));
    };
    if (lacks("Accept: ")) {
        headers += QLatin1String(
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
            "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n");
    }
    if (lacks("Referer: ")) {
        headers += QLatin1String("Referer: ") + url + QLatin1String("\r\n");
    }
    if (lacks("Accept-Language: ")) {
        headers += QLatin1String("Accept-Language: zh-cn\r\n");
    }
    if (post && postDataLength > 0) {
        if (lacks("Content-Type: ")) {
            headers += QLatin1String("Content-Type: application/x-www-form-urlencoded\r\n");
        }
        headers +=
            QLatin1String("Content-Length: ") + QString::number(postDataLength) + QLatin1String("\r\n");
    }
    return headers;
}

QList<QPair<QByteArray, QByteArray>> headerFields(const QString& headerText) {
    QList<QPair<QByteArray, QByteArray>> fields;
    // A bare LF ends a line too, and stray CRs go, so that no line break can reach a header value.
    for (QString line : headerText.split(u'\n')) {
        line.remove(u'\r');
        const qsizetype colon = line.indexOf(u':');
        const QString name = colon < 0 ? QString() : line.left(colon).trimmed();
        if (name.isEmpty()) {
            continue;
        }
        fields.append({name.toUtf8(), line.mid(colon + 1).trimmed().toUtf8()});
    }
    return fields;
}

}  // namespace qg::scanner
