#include "scanner/http_fetch.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "common/gbk_text.h"
#include "platform/app_paths.h"
#include "scanner/curl_header_list.h"
#include "scanner/curl_multi_driver.h"
#include "scanner/request_headers.h"
#include "scanner/set_cookie_lines.h"
#include "scanner/url_bytes.h"

namespace qg::scanner {

namespace {

constexpr long kMostRedirects = 10;

// "host:port" of an HTTP proxy: none when the text is blank, std::nullopt with valid false when it names no
// usable host and port.
std::optional<QString> proxyFor(const QString& proxyText, bool* valid) {
    *valid = true;
    QString proxy = text::removeAllSpaces(proxyText);
    if (proxy.isEmpty()) {
        return std::nullopt;
    }
    if (proxy.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        proxy.remove(0, 7);
    }
    while (proxy.endsWith(u'/')) {
        proxy.chop(1);
    }
    const qsizetype colon = proxy.lastIndexOf(u':');
    const QString host = colon < 0 ? proxy : proxy.left(colon);
    bool ok = true;
    const int port = colon < 0 ? 80 : proxy.mid(colon + 1).toInt(&ok);
    if (host.isEmpty() || !ok || port <= 0 || port > 65535) {
        *valid = false;
        return std::nullopt;
    }
    return host + u':' + QString::number(port);
}

// The parts of an address curl is going to use: empty scheme when it is no http or https address with a
// host, or when it carries a user name (credentials go in their own arguments).
struct AddressParts {
    QString scheme;
    QString host;  // lower case; an IPv6 address in brackets
    QString port;
};

AddressParts partsOf(const QByteArray& url) {
    AddressParts parts;
    CURLU* handle = curl_url();
    if (curl_url_set(handle, CURLUPART_URL, url.constData(), CURLU_PATH_AS_IS | CURLU_NON_SUPPORT_SCHEME) ==
        CURLUE_OK) {
        const auto part = [handle](CURLUPart which, unsigned flags = 0) {
            char* value = nullptr;
            if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value) {
                return QString();
            }
            QString text = QString::fromUtf8(value);
            curl_free(value);
            return text;
        };
        const QString scheme = part(CURLUPART_SCHEME).toLower();
        parts.host = part(CURLUPART_HOST).toLower();
        parts.port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parts.host.isEmpty() &&
            part(CURLUPART_USER).isEmpty()) {
            parts.scheme = scheme;
        }
    }
    curl_url_cleanup(handle);
    return parts;
}

// The length of "scheme://authority" at the start of an address: all that partsOf() reads, and a few bytes
// instead of a whole query to parse for every request.
qsizetype originLength(const QByteArray& url) {
    const qsizetype schemeEnd = url.indexOf("://");
    if (schemeEnd < 0) {
        return url.size();
    }
    qsizetype end = schemeEnd + 3;
    while (end < url.size() && url.at(end) != '/' && url.at(end) != '?' && url.at(end) != '#') {
        ++end;
    }
    return end;
}

QString sizeText(qint64 bytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    return bytes % kMiB == 0 ? QStringLiteral("%1 MiB").arg(bytes / kMiB)
                             : QStringLiteral("%1 KiB").arg(bytes / 1024);
}

bool hasToken(const QByteArray& list, const QByteArray& token) {
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// One request on its way: what goes out and what came back so far. The fetcher keeps one for all its
// requests, so that curl is told where the callbacks and the error text go only once.
struct HttpFetcher::Transfer {
    explicit Transfer(CURL* handle) : easy(handle), address(curl_url()) {}
    ~Transfer() { curl_url_cleanup(address); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy;  // the fetcher's
    // The address parsed once for curl: given as a URL handle, curl neither parses it again nor writes it
    // out anew for every request (the text is given too, as the address the transfer reports).
    CURLU* address;
    QByteArray url;
    QByteArray postData;
    QByteArray userName;
    QByteArray password;
    QString endpoint;  // "host:port" of the proxy the connection goes to; empty for none
    qint64 largest = 0;
    std::chrono::milliseconds timeLimit{0};
    char error[CURL_ERROR_SIZE] = {};

    // What the handle holds of the options that stay the same from one request of a scan to the next:
    // given again only when they change.
    struct Given {
        bool known = false;  // false after a reset
        long timeLimitMs = 0;
        qint64 largest = 0;
        QByteArray proxy;
    } given;

    // The last reply: a new status line starts it over (a redirect, a challenge, an interim reply).
    QByteArray head;
    QByteArray body;
    bool headDone = false;
    qint64 headerBytes = 0;  // heads and trailers of every reply of the request
    bool tooLarge = false;
    // A reply whose length can be read two ways: its connection is not used again.
    bool ambiguousFraming = false;
    QList<QByteArray> lengths;
    bool chunked = false;
    bool setsCookies = false;                              // the head has a Set-Cookie line
    bool anyCookies = false;                               // some reply of the request had one
    QList<QPair<QString, QList<QNetworkCookie>>> cookies;  // (host of the hop, cookies it set)

    // Everything of the last request forgotten, the buffers' room aside.
    void begin(qint64 largestReply, std::chrono::milliseconds limit) {
        url.clear();
        postData.clear();
        userName.clear();
        password.clear();
        endpoint.clear();
        largest = largestReply;
        timeLimit = limit;
        error[0] = '\0';
        head.clear();
        body.clear();
        headDone = false;
        headerBytes = 0;
        tooLarge = false;
        ambiguousFraming = false;
        lengths.clear();
        chunked = false;
        setsCookies = false;
        anyCookies = false;
        cookies.clear();
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer->body.size() + static_cast<qint64>(bytes) > transfer->largest) {
            transfer->tooLarge = true;
            return 0;  // ends the transfer
        }
        transfer->body.append(data, static_cast<qsizetype>(bytes));
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        transfer->headerBytes += static_cast<qint64>(bytes);
        if (transfer->headerBytes > transfer->largest) {
            // A head or a trailer that never ends is cut off here instead of filling the memory.
            transfer->tooLarge = true;
            return 0;
        }
        transfer->headerLine(QByteArrayView(data, static_cast<qsizetype>(bytes)));
        return bytes;
    }

    // Read without copies: every line of every reply of a scan comes through here.
    void headerLine(QByteArrayView line) {
        if (line.startsWith("HTTP/")) {
            head.clear();
            body.clear();
            headDone = false;
            lengths.clear();
            chunked = false;
            setsCookies = false;
        }
        if (headDone) {
            return;  // a trailer: counted against the limit, not kept
        }
        if (head.isEmpty()) {
            head.reserve(512);  // room for a usual head at once, not line by line
        }
        head += line;
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            headDone = true;
            endOfHead();
            return;
        }
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0) {
            return;
        }
        const QByteArrayView name = trimmed.first(colon).trimmed();
        const QByteArrayView value = trimmed.sliced(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            for (qsizetype start = 0; start <= value.size();) {
                qsizetype comma = value.indexOf(',', start);
                comma = comma < 0 ? value.size() : comma;
                const QByteArrayView length = value.sliced(start, comma - start).trimmed();
                if (std::none_of(lengths.cbegin(), lengths.cend(),
                                 [length](const QByteArray& known) { return length == known; })) {
                    lengths.append(length.toByteArray());
                }
                start = comma + 1;
            }
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0 &&
                   hasToken(value.toByteArray(), "chunked")) {
            chunked = true;
        } else if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            setsCookies = true;
            anyCookies = true;
        }
    }

    void endOfHead() {
        if (lengths.size() > 1 || (chunked && !lengths.isEmpty())) {
            ambiguousFraming = true;
        }
        if (!setsCookies) {
            return;
        }
        const QList<QNetworkCookie> set = cookiesOf(setCookieLines(head));
        if (set.isEmpty()) {
            return;
        }
        char* hopUrl = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &hopUrl);
        const QString host = hopUrl ? partsOf(QByteArray(hopUrl)).host : QString();
        if (!host.isEmpty()) {
            cookies.append({host, set});
        }
    }
};

HttpFetcher::HttpFetcher(QObject* parent)
    : QObject(parent),
      cookieJarPath_(platform::sharedCookieJarPath()),
      driver_(new CurlMultiDriver(this)),
      easy_(curl_easy_init()),
      transfer_(std::make_unique<Transfer>(easy_)),
      headerList_(std::make_unique<CurlHeaderList>()) {
    connect(driver_, &CurlMultiDriver::done, this,
            [this](CURL* easy, CURLcode code) { onDone(easy, static_cast<int>(code)); });
    setUpHandle();
}

HttpFetcher::~HttpFetcher() {
    if (underWay_) {
        driver_->remove(easy_);
    }
    curl_easy_cleanup(easy_);
}

void HttpFetcher::copySettingsFrom(const HttpFetcher& other) {
    cookieJarPath_ = other.cookieJarPath_;
    defaultTimeLimit_ = other.defaultTimeLimit_;
    largestReply_ = other.largestReply_;
    extraCaFile_ = other.extraCaFile_;
}

namespace {

// The codings curl can undo, as an Accept-Encoding value (what it would send for an empty
// CURLOPT_ACCEPT_ENCODING).
QByteArray codingsCurlUndoes() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    QByteArrayList codings;
    if (info->features & CURL_VERSION_LIBZ) {
        codings << "deflate"
                << "gzip";
    }
    if (info->features & CURL_VERSION_BROTLI) {
        codings << "br";
    }
    if (info->features & CURL_VERSION_ZSTD) {
        codings << "zstd";
    }
    return codings.join(", ");
}

}  // namespace

// The options that are the same for every request: set once, and again only after a reset.
void HttpFetcher::setUpHandle() {
    CURL* easy = easy_;
    if (!easy) {
        return;
    }
    static const QByteArray codings = codingsCurlUndoes();
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->error);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
    // Every coding curl can undo, and only those, is asked for (the header line is among ours); a reply
    // coded anyway is undone too.
    acceptEncoding_ = codings;
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, codings.isEmpty() ? nullptr : codings.constData());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer_.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer_.get());
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    driver_->takeSocketsOf(easy);
    handleCaFile_ = extraCaFile_;
    if (!handleCaFile_.isEmpty()) {
        // In place of the system's bundle file; the system's folder of authorities is still searched.
        curl_easy_setopt(easy, CURLOPT_CAINFO, handleCaFile_.constData());
    }
    // The proxy is never the environment's, nor are the hosts it is not used for.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    transfer_->given = {};
    jarLoaded_ = false;
    needsReset_ = false;
}

struct HttpFetcher::JarState {
    // What tells one state of a file from another without reading it: a rewrite changes the time or the
    // size, a replacement the file number too.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stampOf(const QByteArray& path) {
        struct stat info {};
        if (::stat(path.constData(), &info) != 0) {
            return {};
        }
        return {true,
                static_cast<qint64>(info.st_size),
                static_cast<qint64>(info.st_mtim.tv_sec),
                static_cast<qint64>(info.st_mtim.tv_nsec),
                static_cast<quint64>(info.st_dev),
                static_cast<quint64>(info.st_ino)};
    }

    QString path;
    QByteArray encodedPath;  // the path as the file system names it
    Stamp stamp;
};

// Gives curl's cookie engine the jar as it is now: cookies another program stored or removed since the last
// request count. The jar is read again only when it changed, or when a reply set cookies in curl's engine
// (they reach the jar through its merger, which may have weighed them otherwise).
void HttpFetcher::loadCookieJar() {
    if (!jarState_) {
        jarState_ = std::make_unique<JarState>();
    }
    if (jarState_->path != cookieJarPath_) {
        jarState_->path = cookieJarPath_;
        jarState_->encodedPath = QFile::encodeName(cookieJarPath_);
        jarLoaded_ = false;
    }
    const JarState::Stamp stamp = JarState::stampOf(jarState_->encodedPath);
    if (jarLoaded_ && stamp == jarState_->stamp) {
        return;
    }
    jarState_->stamp = stamp;
    jarLoaded_ = true;
    CURL* easy = easy_;
    // Its lines go in as cookie lines, not as a cookie file: after a reset libcurl loses the list of cookie
    // files given, a leak at every request. An expired line starts the engine for a jar without cookies,
    // so that cookies set along a redirect chain still go to the next hop.
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");  // nothing but the jar's cookies
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "invalid.\tFALSE\t/\tFALSE\t1\tqg\t-");
    QFile jar(cookieJarPath_);
    if (jar.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : jar.readAll().split('\n')) {
            const QByteArray cookieLine = line.endsWith('\r') ? line.chopped(1) : line;
            if (!cookieLine.trimmed().isEmpty()) {
                curl_easy_setopt(easy, CURLOPT_COOKIELIST, cookieLine.constData());
            }
        }
    }
}

// Parts of an address: those of the last one asked, when its start is the same (it is, for every request of
// a scan).
const HttpFetcher::Origin& HttpFetcher::originParts(const QByteArray& url) {
    const qsizetype length = originLength(url);
    if (!origin_ || QByteArrayView(url).first(length) != QByteArrayView(origin_->origin)) {
        const QByteArray origin = url.left(length);
        const AddressParts parts = partsOf(origin);
        origin_ = std::make_unique<Origin>(Origin{origin, parts.scheme, parts.host, parts.port});
    }
    return *origin_;
}

bool HttpFetcher::fetch(const FetchRequest& request) {
    if (busy_) {
        return false;  // one request at a time
    }
    busy_ = true;
    driver_->dropConnectionsWithStrayBytes();
    // One handle for every request. It keeps what the last request set: a request that set more than
    // address, time limit, proxy and headers (credentials, a body) is followed by a reset, as is a change
    // of certificate authority.
    if (easy_ && (needsReset_ || handleCaFile_ != extraCaFile_)) {
        curl_easy_reset(easy_);
        setUpHandle();
    }
    Transfer& t = *transfer_;
    t.begin(largestReply_, request.timeLimitSeconds > 0 ? std::chrono::seconds(request.timeLimitSeconds)
                                                        : defaultTimeLimit_);

    const QString verb = request.method.toUpper();
    const bool post = verb == QLatin1String("POST");
    bool proxyValid = true;
    const std::optional<QString> proxy = proxyFor(request.proxy, &proxyValid);
    const QByteArray target = urlBytes(request.url, false);
    t.url = target;
    if (!t.url.contains("://")) {
        t.url.prepend("http://");
    }
    const Origin& address = originParts(t.url);
    QString refusal;
    if (!verb.isEmpty() && verb != QLatin1String("GET") && !post) {
        refusal = QStringLiteral("不支持的请求方法：%1").arg(request.method);
    } else if (!proxyValid) {
        refusal = QStringLiteral("代理地址无效：%1").arg(request.proxy);
    } else if (address.scheme.isEmpty() || !t.easy || !t.address ||
               curl_url_set(t.address, CURLUPART_URL, t.url.constData(),
                            CURLU_PATH_AS_IS | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        refusal = QStringLiteral("地址无效：%1").arg(request.url);
    }
    if (!refusal.isEmpty()) {
        // Never from inside the call: the caller is not ready for the signal yet.
        QTimer::singleShot(0, this, [this, refusal] { finish(FetchFailure::NotSent, refusal); });
        return true;
    }
    if (proxy) {
        t.endpoint = *proxy;
    }

    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.constData());
    curl_easy_setopt(easy, CURLOPT_CURLU, t.address);
    Transfer::Given& given = t.given;
    const QByteArray proxyUrl = proxy ? "http://" + proxy->toUtf8() : QByteArray();
    if (!given.known || given.proxy != proxyUrl) {
        given.proxy = proxyUrl;
        // A blank proxy argument means a direct connection.
        curl_easy_setopt(easy, CURLOPT_PROXY, given.proxy.constData());
        // The request names itself in a header line of ours; a tunnel through a proxy is named by curl.
        curl_easy_setopt(easy, CURLOPT_USERAGENT, proxy ? kUserAgent : nullptr);
    }
    const auto timeLimitMs = static_cast<long>(t.timeLimit.count());
    if (!given.known || given.timeLimitMs != timeLimitMs) {
        given.timeLimitMs = timeLimitMs;
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeLimitMs);
    }
    if (!given.known || given.largest != t.largest) {
        given.largest = t.largest;
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.largest));
    }
    given.known = true;
    loadCookieJar();

    if (!text::removeAllSpaces(request.userName).isEmpty() ||
        !text::removeAllSpaces(request.password).isEmpty()) {
        const auto given = [](const QString& value) {
            return text::removeAllSpaces(value).isEmpty() ? QByteArray() : value.toUtf8();
        };
        t.userName = given(request.userName);
        t.password = given(request.password);
        curl_easy_setopt(easy, CURLOPT_USERNAME, t.userName.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, t.password.constData());
        // Sent only when the server asks, and never to another host along a redirect.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        // No connection that carried credentials serves the next request.
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        needsReset_ = true;  // nor does the handle's memory of the server's challenge
    }

    if (post) {
        t.postData = request.postData;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postData.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.postData.constData());
        needsReset_ = true;
    }  // else a GET, as the handle asks since its reset: no request since then has posted
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER,
                     headerList_->lines(request.extraHeaders, target, post,
                                        post && !request.postData.isEmpty(), acceptEncoding_));

    if (!driver_->add(easy)) {
        QTimer::singleShot(0, this,
                           [this] { finish(FetchFailure::NotSent, QStringLiteral("无法开始请求")); });
        return true;
    }
    underWay_ = true;
    return true;
}

void HttpFetcher::onDone(void* easy, int code) {
    if (!underWay_ || easy != easy_) {
        return;
    }
    underWay_ = false;
    Transfer& t = *transfer_;
    long connects = 0;
    curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
    connectionsOpened_ += static_cast<int>(connects);
    if (t.ambiguousFraming) {
        // What follows such a reply on its connection cannot be told from the reply's own bytes.
        driver_->dropConnections();
    }
    const auto result = static_cast<CURLcode>(code);
    const auto detail = [&t, result] {
        return QString::fromUtf8(t.error[0] ? t.error : curl_easy_strerror(result)).trimmed();
    };
    switch (result) {
        case CURLE_OK:
            finish(FetchFailure::None, {});
            return;
        case CURLE_OPERATION_TIMEDOUT: {
            const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(t.timeLimit);
            finish(FetchFailure::TimedOut, QStringLiteral("%1 秒内没有回复").arg(seconds.count()));
            return;
        }
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            finish(
                FetchFailure::Refused,
                QStringLiteral("无法连接 %1：%2")
                    .arg(t.endpoint.isEmpty() ? origin_->host + u':' + origin_->port : t.endpoint, detail()));
            return;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            finish(FetchFailure::Refused, QStringLiteral("HTTPS 连接未通过证书检查：%1").arg(detail()));
            return;
        case CURLE_FILESIZE_EXCEEDED:
            finish(FetchFailure::TooLarge, QStringLiteral("回复超过 %1").arg(sizeText(t.largest)));
            return;
        case CURLE_TOO_MANY_REDIRECTS:
            finish(FetchFailure::Unreadable, QStringLiteral("重定向超过 %1 次").arg(kMostRedirects));
            return;
        case CURLE_UNSUPPORTED_PROTOCOL:
            finish(FetchFailure::Unreadable, QStringLiteral("重定向到不支持的地址：%1").arg(detail()));
            return;
        default:
            if (t.tooLarge) {
                finish(FetchFailure::TooLarge, QStringLiteral("回复超过 %1").arg(sizeText(t.largest)));
            } else {
                finish(FetchFailure::Unreadable, QStringLiteral("回复无法读取：%1").arg(detail()));
            }
            return;
    }
}

void HttpFetcher::finish(FetchFailure failure, const QString& reason) {
    if (!busy_) {
        return;
    }
    FetchResult result;
    result.failure = failure;
    result.reason = reason;
    Transfer& t = *transfer_;
    if (failure == FetchFailure::None) {
        result.body = std::move(t.body);
        result.headers = std::move(t.head);
    }
    for (const auto& [host, cookies] : t.cookies) {
        cookieJarMerger_.merge(cookieJarPath_, host, cookies);
    }
    if (t.anyCookies) {
        jarLoaded_ = false;  // curl's engine holds what the replies set; the jar says what stays
    }
    t.cookies.clear();
    busy_ = false;
    emit finished(result);
}

void HttpFetcher::abort() {
    if (underWay_) {
        underWay_ = false;
        driver_->remove(easy_);  // closes its connection: it is in the middle of a reply
    }
    finish(FetchFailure::Aborted, QStringLiteral("已中止"));
}

}  // namespace qg::scanner
