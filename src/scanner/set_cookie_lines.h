#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>

// The cookies a registrar's reply sets, taken from its raw header text.
namespace qg::scanner {

struct SetCookieLine {
    QByteArray name;  // the text before the first "="
    QByteArray data;  // everything after it, attributes such as path and expiry included
};

// Every "Set-Cookie:" header line (name compared without regard to case, spaces after the colon or none),
// cut at its first "="; a line without "=" is skipped.
QList<SetCookieLine> setCookieLines(const QByteArray& headerText);

// The cookie that a cookie store receives for one line (its name, value and attributes).
QList<QNetworkCookie> cookiesOf(const QList<SetCookieLine>& lines);

}  // namespace qg::scanner
