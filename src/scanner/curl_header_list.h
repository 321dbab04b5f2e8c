#pragma once

#include <curl/curl.h>
#include <QByteArray>
#include <QString>
#include <vector>

// The header lines of a request as curl takes them, kept from one request to the next: between the
// requests of a scan only the Referer line changes, and reading the header text anew for each request would
// cost more than the rest of its set-up.
namespace qg::scanner {

class CurlHeaderList {
public:
    CurlHeaderList() = default;
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    // The lines of a request to `target` (its address, as it goes out): the caller's extra headers completed
    // as completeRequestHeaders() does, without Content-Length (curl counts the body itself, and a redirect
    // turned into a GET sends none); then, each unless the caller gave one, our User-Agent and, when
    // `acceptEncoding` is not empty, an Accept-Encoding line with it; "Expect:" (no wait for a
    // 100-continue); and for a POST without a type an empty Content-Type. Valid until the next call.
    curl_slist* lines(const QString& extraHeaders, const QByteArray& target, bool post, bool hasBody,
                      const QByteArray& acceptEncoding);

    // The texts of the last list, in order (what curl is handed).
    QList<QByteArray> texts() const;

private:
    void build(const QString& extraHeaders, const QByteArray& target, bool post, bool hasBody,
               const QByteArray& acceptEncoding);

    bool built_ = false;
    QString extraHeaders_;
    bool post_ = false;
    bool hasBody_ = false;
    QByteArray acceptEncoding_;
    std::vector<QByteArray> texts_;
    std::vector<curl_slist> nodes_;
    qsizetype referer_ = -1;  // the node of the Referer line added here; -1 when the caller gave one
};

}  // namespace qg::scanner
