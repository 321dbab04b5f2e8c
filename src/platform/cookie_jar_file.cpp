#include "platform/cookie_jar_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkCookieJar>
#include <QUrl>

#include "platform/atomic_file.h"

namespace qg::platform {

namespace {

const QByteArray kHttpOnlyPrefix = "#HttpOnly_";

// Qt's own cookie rules (domain matching, public suffixes, replacing, expiry) on a jar we fill ourselves.
class RuleJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

bool fitsOnOneLine(const QByteArray& field) {
    return !field.contains('\t') && !field.contains('\n') && !field.contains('\r');
}

// Whether the cookie can be written as one line that reads back as the same cookie: a name, a domain that
// is more than dots and does not start like a comment, no field with a tab or line break. The reader
// refuses the rest too, so that no cookie read from the file is lost when the file is written again.
bool fitsTheFile(const QNetworkCookie& cookie) {
    const QByteArray domain = cookie.domain().toUtf8();
    qsizetype dots = 0;
    while (dots < domain.size() && domain.at(dots) == '.') {
        ++dots;
    }
    return !cookie.name().isEmpty() && dots < domain.size() && !domain.startsWith('#') &&
           fitsOnOneLine(cookie.name()) && fitsOnOneLine(cookie.value()) && fitsOnOneLine(domain) &&
           fitsOnOneLine(cookie.path().toUtf8());
}

QByteArray flag(bool on) {
    return on ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE");
}

}  // namespace

QList<QNetworkCookie> readCookieJar(const QString& path, const QDateTime& now) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readCookieJarText(file.readAll(), now);
}

QList<QNetworkCookie> readCookieJarText(const QByteArray& text, const QDateTime& now) {
    QList<QNetworkCookie> cookies;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        bool httpOnly = false;
        if (line.startsWith(kHttpOnlyPrefix)) {
            httpOnly = true;
            line.remove(0, kHttpOnlyPrefix.size());
        } else if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 6 || fields.size() > 7 || fields.at(0).isEmpty() || fields.at(5).isEmpty()) {
            continue;
        }
        bool expiryOk = false;
        const qint64 expiry = fields.at(4).toLongLong(&expiryOk);
        if (!expiryOk) {
            continue;
        }
        QNetworkCookie cookie(fields.at(5), fields.value(6));
        QString domain = QString::fromUtf8(fields.at(0));
        const bool subdomains = fields.at(1).compare("TRUE", Qt::CaseInsensitive) == 0;
        // A cookie for the subdomains has a leading dot: the field's own dots stay as written, so that the
        // writer gives the line back as it was ("..a.example" too). A host-only cookie has none.
        if (subdomains && !domain.startsWith(u'.')) {
            domain.prepend(u'.');
        } else if (!subdomains) {
            while (domain.startsWith(u'.')) {
                domain.remove(0, 1);
            }
        }
        cookie.setDomain(domain);
        // The writer gives a cookie without a path the path "/"; reading it so keeps the two in step.
        cookie.setPath(fields.at(2).isEmpty() ? QStringLiteral("/") : QString::fromUtf8(fields.at(2)));
        cookie.setSecure(fields.at(3).compare("TRUE", Qt::CaseInsensitive) == 0);
        cookie.setHttpOnly(httpOnly);
        if (expiry != 0) {
            const QDateTime expires = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
            if (expires <= now) {
                continue;
            }
            cookie.setExpirationDate(expires);
        }
        if (!fitsTheFile(cookie)) {
            continue;
        }
        cookies.append(cookie);
    }
    return cookies;
}

bool writeCookieJar(const QString& path, const QList<QNetworkCookie>& cookies) {
    QByteArray text = "# Netscape HTTP Cookie File\n# Written by domain-scanner, loaded by quillgate.\n\n";
    for (const QNetworkCookie& cookie : cookies) {
        const QByteArray domain = cookie.domain().toUtf8();
        const QByteArray path = cookie.path().isEmpty() ? QByteArrayLiteral("/") : cookie.path().toUtf8();
        if (!fitsTheFile(cookie)) {
            continue;
        }
        const bool subdomains = domain.startsWith('.');
        const qint64 expiry = cookie.isSessionCookie() ? 0 : cookie.expirationDate().toSecsSinceEpoch();
        if (cookie.isHttpOnly()) {
            text += kHttpOnlyPrefix;
        }
        text += domain + '\t' + flag(subdomains) + '\t' + path + '\t' + flag(cookie.isSecure()) + '\t' +
                QByteArray::number(expiry) + '\t' + cookie.name() + '\t' + cookie.value() + '\n';
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Cookies are credentials: the file is the user's alone.
    return bool(writeFileAtomically(path, text, FileAccess::OwnerOnly));
}

JarStore storeCookiesInJar(const QString& path, const QString& host, const QList<QNetworkCookie>& cookies,
                           std::chrono::milliseconds wait) {
    if (cookies.isEmpty()) {
        return JarStore::Stored;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Two scanners may write at once; the lock keeps one from dropping the other's cookies.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(wait)) {
        return lock.error() == QLockFile::LockFailedError ? JarStore::Busy : JarStore::Failed;
    }
    RuleJar jar;
    jar.setAllCookies(readCookieJar(path));
    jar.setCookiesFromUrl(cookies, QUrl(QStringLiteral("http://") + host + u'/'));
    return writeCookieJar(path, jar.allCookies()) ? JarStore::Stored : JarStore::Failed;
}

}  // namespace qg::platform
