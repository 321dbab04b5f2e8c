#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The header text of a request to the registrar, as the HTTP routine completes it.
namespace qg::scanner {

inline constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The caller's extra headers (lines ending in "\r\n"), then, each only when the text does not yet contain it
// (without regard to case): an Accept line, "Referer: " + url, "Accept-Language: zh-cn". For a POST with
// data: a form Content-Type unless one is there, then always "Content-Length: " + the data's byte count.
QString completeRequestHeaders(const QString& extraHeaders, const QString& url, bool post,
                               qsizetype postDataLength);

// The "Name: value" lines of a header text, in order; lines without a name are skipped.
QList<QPair<QByteArray, QByteArray>> headerFields(const QString& headerText);

}  // namespace qg::scanner
