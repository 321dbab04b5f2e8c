#include "scanner/curl_header_list.h"

#include "common/gbk_text.h"
#include "scanner/request_headers.h"

namespace qg::scanner {

namespace {

bool named(const QByteArray& name, const char* wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

}  // namespace

curl_slist* CurlHeaderList::lines(const QString& extraHeaders, const QByteArray& target, bool post,
                                  bool hasBody, const QByteArray& acceptEncoding) {
    if (!built_ || post != post_ || hasBody != hasBody_ || acceptEncoding != acceptEncoding_ ||
        extraHeaders != extraHeaders_) {
        build(extraHeaders, target, post, hasBody, acceptEncoding);
    } else if (referer_ >= 0) {
        QByteArray& referer = texts_[static_cast<size_t>(referer_)];
        referer.truncate(9);  // "Referer: "
        referer += target;
        nodes_[static_cast<size_t>(referer_)].data = referer.data();
    }
    return nodes_.empty() ? nullptr : nodes_.data();
}

QList<QByteArray> CurlHeaderList::texts() const {
    return {texts_.begin(), texts_.end()};
}

void CurlHeaderList::build(const QString& extraHeaders, const QByteArray& target, bool post, bool hasBody,
                           const QByteArray& acceptEncoding) {
    built_ = true;
    extraHeaders_ = extraHeaders;
    post_ = post;
    hasBody_ = hasBody;
    acceptEncoding_ = acceptEncoding;
    texts_.clear();
    referer_ = -1;

    // The page refers to itself, as it goes out.
    const bool ownReferer = !text::containsIgnoreCase(extraHeaders, QStringLiteral("Referer: "));
    const QList<QPair<QByteArray, QByteArray>> fields = headerFields(
        completeRequestHeaders(extraHeaders, QString::fromLatin1(target), post, hasBody ? 1 : 0));
    bool hasAgent = false;
    bool hasEncoding = false;
    bool hasContentType = false;
    for (const auto& [name, value] : fields) {
        hasAgent = hasAgent || named(name, "User-Agent");
        hasEncoding = hasEncoding || named(name, "Accept-Encoding");
        hasContentType = hasContentType || named(name, "Content-Type");
    }
    // Given here rather than as curl's own options, which would format each of these lines twice.
    if (!hasAgent) {
        texts_.push_back(QByteArray("User-Agent: ") + kUserAgent);
    }
    if (!hasEncoding && !acceptEncoding.isEmpty()) {
        texts_.push_back("Accept-Encoding: " + acceptEncoding);
    }
    for (const auto& [name, value] : fields) {
        if (named(name, "Content-Length")) {
            continue;
        }
        texts_.push_back(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    if (ownReferer) {
        // The last Referer line is ours: the lines added after it name none.
        for (auto line = texts_.rbegin(); line != texts_.rend(); ++line) {
            if (line->startsWith("Referer: ")) {
                referer_ = static_cast<qsizetype>(texts_.rend() - line) - 1;
                break;
            }
        }
    }
    texts_.push_back("Expect:");
    if (post && !hasContentType) {
        texts_.push_back("Content-Type:");  // an empty POST carries no type
    }

    nodes_.assign(texts_.size(), curl_slist{});
    for (size_t i = 0; i < texts_.size(); ++i) {
        nodes_[i].data = texts_[i].data();
        nodes_[i].next = i + 1 < texts_.size() ? &nodes_[i + 1] : nullptr;
    }
}

}  // namespace qg::scanner
