/*
 * Feeds a cookie-jar text file into a web profile in two phases. loadFor picks out the lines whose
 * domain field names one of the given hosts or its parent domains, without parsing the rest, and
 * sets those cookies at once. loadRest then walks the whole jar from its start in 500-line slices,
 * one per timer tick, and emits done at the end. Both get the file through readJar, which loads it
 * into memory once; the buffer is freed after the last slice.
 */
#include "session/shared_cookie_loader.h"

#include <QFile>
#include <QNetworkCookie>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <algorithm>

#include "platform/cookie_jar_file.h"

namespace qg::session {

namespace {

// Lines per turn of the event loop: some tens of milliseconds, so that the window keeps answering.
constexpr int kSliceLines = 500;
constexpr QByteArrayView kHttpOnlyPrefix = "#HttpOnly_";

void setCookies(QWebEngineProfile* profile, const QList<QNetworkCookie>& cookies) {
    for (QNetworkCookie cookie : cookies) {
        // A domain with a leading dot covers subdomains and goes in as given.
        if (cookie.domain().startsWith(u'.')) {
            profile->cookieStore()->setCookie(cookie);
            continue;
        }
        // A host-only cookie: no domain of its own, the host given as its origin.
        QUrl origin;
        origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
        origin.setHost(cookie.domain());
        origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
        cookie.setDomain(QString());
        profile->cookieStore()->setCookie(cookie, origin);
    }
}

// The domain field of a jar line, without the HTTP-only mark and leading dots.
QByteArrayView lineDomain(QByteArrayView line) {
    // Example: "#HttpOnly_.example.com\tTRUE\t/..." gives "example.com". A line with no tab, such
    // as a blank one, gives an empty domain and is never matched.
    if (line.startsWith(kHttpOnlyPrefix)) {
        line = line.sliced(kHttpOnlyPrefix.size());
    }
    const qsizetype tab = line.indexOf('\t');
    QByteArrayView domain = tab < 0 ? QByteArrayView() : line.first(tab);
    while (domain.startsWith('.')) {
        domain = domain.sliced(1);
    }
    return domain;
}

}  // namespace

SharedCookieLoader::SharedCookieLoader(QWebEngineProfile* profile, const QString& jarPath)
    : QObject(profile), profile_(profile), jarPath_(jarPath), slices_(new QTimer(this)) {
    setObjectName(QStringLiteral("sharedCookieLoader"));
    // An interval of 0 fires on every turn of the event loop; the timer repeats until loadSlice
    // stops it.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &SharedCookieLoader::loadSlice);
}

SharedCookieLoader* SharedCookieLoader::of(QWebEngineProfile* profile) {
    // Only direct children are searched, so a loader owned by some deeper object under the profile
    // is not returned.
    return profile != nullptr ? profile->findChild<SharedCookieLoader*>(QString(), Qt::FindDirectChildrenOnly)
                              : nullptr;
}

void SharedCookieLoader::readJar() {
    // The file is read at most once, even when it could not be opened; jar_ then stays empty,
    // loadFor does nothing and loadRest finishes at once.
    if (jarRead_) {
        return;
    }
    jarRead_ = true;
    QFile file(jarPath_);
    if (file.open(QIODevice::ReadOnly)) {
        jar_ = file.readAll();
    }
}

void SharedCookieLoader::loadFor(const QStringList& addresses) {
    readJar();
    if (done_ || jar_.isEmpty()) {
        return;
    }
    // Each host and its parent domains, as a cookie's domain may name any of them.
    QList<QByteArray> domains;
    for (const QString& address : addresses) {
        QByteArray host = QUrl::fromUserInput(address).host(QUrl::FullyEncoded).toUtf8().toLower();
        while (!host.isEmpty()) {
            if (!domains.contains(host)) {
                domains.append(host);
            }
            const qsizetype dot = host.indexOf('.');
            host = dot < 0 ? QByteArray() : host.mid(dot + 1);
        }
    }
    if (domains.isEmpty()) {
        return;
    }
    // A quick pass over the domain fields, copying nothing; only the lines that match are read as cookies.
    QByteArray matching;
    for (qsizetype start = 0; start < jar_.size();) {
        qsizetype end = jar_.indexOf('\n', start);
        // The line keeps its "\n"; the last line may lack one, and then it runs to the end of the
        // buffer.
        end = end < 0 ? jar_.size() : end + 1;
        const QByteArrayView line = QByteArrayView(jar_).sliced(start, end - start);
        const QByteArrayView domain = lineDomain(line);
        const bool wanted =
            !domain.isEmpty() && std::any_of(domains.cbegin(), domains.cend(), [&](const auto& d) {
                // Case-insensitive, so a jar written with capitals still matches the lower-cased
                // hosts.
                return domain.compare(d, Qt::CaseInsensitive) == 0;
            });
        if (wanted) {
            matching += line;
            // A matching last line without "\n" gets one, so every copied line is closed by a line
            // break.
            if (!matching.endsWith('\n')) {
                matching += '\n';
            }
        }
        start = end;
    }
    // position_ is left untouched: the slices later load the whole jar, these lines included.
    setCookies(profile_, platform::readCookieJarText(matching));
}

void SharedCookieLoader::loadRest() {
    // Already finished or already slicing: there is nothing to start.
    if (done_ || slices_->isActive()) {
        return;
    }
    readJar();
    // An empty or unreadable jar finishes here, with done emitted before loadRest returns.
    if (position_ >= jar_.size()) {
        done_ = true;
        emit done();
        return;
    }
    slices_->start();
}

void SharedCookieLoader::loadSlice() {
    qsizetype end = position_;
    // Example: a jar of 1200 lines is loaded in slices of 500, 500 and 200 lines; the third slice
    // reaches the end.
    for (int lines = 0; lines < kSliceLines && end < jar_.size(); ++lines) {
        const qsizetype lineEnd = jar_.indexOf('\n', end);
        end = lineEnd < 0 ? jar_.size() : lineEnd + 1;
    }
    setCookies(profile_, platform::readCookieJarText(jar_.sliced(position_, end - position_)));
    position_ = end;
    if (position_ >= jar_.size()) {
        slices_->stop();
        // The buffer is released once every line is in; done_ also keeps loadFor from working on
        // it again.
        jar_.clear();
        done_ = true;
        emit done();
    }
}

}  // namespace qg::session
