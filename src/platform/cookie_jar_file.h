#pragma once

#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <chrono>

// The per-user cookie jar shared by the two programs (sharedCookieJarPath()): a Netscape cookie file, one
// cookie a line, seven fields separated by tabs: domain, include-subdomains (TRUE/FALSE), path, secure
// (TRUE/FALSE), expiry (seconds since 1970, 0 for a session cookie), name, value. A domain written with the
// prefix "#HttpOnly_" marks an HTTP-only cookie. domain-scanner writes it, quillgate loads it at start-up.
namespace qg::platform {

// The cookies of the jar file: a missing or unreadable file gives none, lines that are no cookie are
// skipped, and cookies that expired before now are left out. Lines that writeCookieJar could not write
// back (a carriage return inside a field, a domain of dots only) are skipped too, so that every cookie read
// survives the next write. A host-only cookie has a domain without a leading dot, a cookie for the
// subdomains too one with a leading dot (the field's own dots as written, so "..a.example" is written back
// as it was); an empty path reads as "/".
QList<QNetworkCookie> readCookieJar(const QString& path,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());
// The same for lines of a jar file already read (whole lines).
QList<QNetworkCookie> readCookieJarText(const QByteArray& text,
                                        const QDateTime& now = QDateTime::currentDateTimeUtc());

// Replaces the jar file with these cookies (atomically; only the user may read it). Cookies that cannot be
// written as one line of the file (a tab or line break in a field, no name, a domain of dots only or one
// starting with "#") are left out.
bool writeCookieJar(const QString& path, const QList<QNetworkCookie>& cookies);

enum class JarStore {
    Stored,  // written (or nothing to write)
    Busy,    // another writer held the jar's lock for longer than the wait
    Failed,  // the lock or the file could not be made or written
};

// What a browser does with the Set-Cookie lines of a reply from host: every cookie is checked against the
// host (a domain attribute must be the host or a parent of it), gets the host and the path "/" when it names
// none, replaces the jar's cookie of the same name, domain and path, and removes it when already expired.
// The jar file is read, changed and written again under a lock, waited for at most `wait` (0: one try, so
// that a window thread is never held up; CookieJarMerger retries later).
JarStore storeCookiesInJar(const QString& path, const QString& host, const QList<QNetworkCookie>& cookies,
                           std::chrono::milliseconds wait = std::chrono::milliseconds(0));

}  // namespace qg::platform
