#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "scanner/http_fetch.h"
#include "scanner/rdap_bootstrap.h"
#include "scanner/scan_runner.h"

// The requests a scan makes for one name: one to the registrar's page carrying every ticked top-level
// domain, or one RDAP request per ticked top-level domain that has a server.
namespace qg::scanner {

struct QueryJob {
    int line = 0;
    int part = 0;  // which of the line's requests: its rows come in this order
    QString host;  // "host:port" the request goes to: the unit of the rate limit
    QString url;
    QString domain;  // RDAP: the name and its top-level domain as the user wrote them
    int tries = 0;   // times the server answered "too many requests" to it
};

// One name's requests, and its rows known without asking (a name RDAP cannot write as a domain name);
// *parts is the number of parts the line's rows come in (requests and rows known at once).
struct LineJobs {
    QList<QueryJob> jobs;
    QList<std::pair<int, QList<ScanRow>>> knownRows;  // (part, rows)
    int parts = 0;
};

// The ticked top-level domains RDAP has no server for, in slot order.
QStringList tldsWithoutRdapServer(const QStringList& tlds, const RdapBootstrap& bootstrap);

// The "host:port" of an http or https address, the port written out.
QString hostKeyOf(const QString& url);

LineJobs pageJobs(int line, const QString& name, const QString& registrarHost, const QString& tldParameters);
LineJobs rdapJobs(int line, const QString& name, const QStringList& tlds, const RdapBootstrap& bootstrap);

// The request of a job.
FetchRequest requestFor(const QueryJob& job, QueryMethod method);

// The row of an RDAP reply: 200 registered, 404 not registered, anything else a failed query with the
// reason.
ScanRow rdapRow(const QueryJob& job, const FetchResult& result);

}  // namespace qg::scanner
