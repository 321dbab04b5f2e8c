#pragma once

#include <QString>

// How the HTTP routine splits a URL into host, path and port.
namespace qg::scanner {

// The text after the first "http://" (or from the start when there is none) up to the next "/", in lower
// case; without keepPort, a ":" and everything after it are cut off.
QString UrlHost(const QString& url, bool keepPort);

// From the first "/" after the host to the end, query included; "/" when there is none.
QString UrlPath(const QString& url);

// The number after the first ":" of the host; 80 when there is no port or it is empty or 0; -1 when it is
// beyond 65535 (no such port: the request fails).
int UrlPort(const QString& url);

}  // namespace qg::scanner
