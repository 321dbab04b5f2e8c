/*
 * Builds the requests for one name and reads RDAP replies. pageJobs makes a single request that
 * carries every ticked top-level domain. rdapJobs makes one request per top-level domain that has
 * a server, and turns a name it cannot put in a URL into ready rows. Each job carries a host key
 * and a part number, and the part number fixes where its rows go among the rows of its line.
 */
#include "scanner/scan_jobs.h"

#include <QUrl>

#include "scanner/host_pacer.h"
#include "scanner/query_url.h"

namespace qg::scanner {

QStringList tldsWithoutRdapServer(const QStringList& tlds, const RdapBootstrap& bootstrap) {
    QStringList missing;
    for (const QString& tld : tlds) {
        if (bootstrap.serverFor(tld).isEmpty()) {
            missing.append(tld);
        }
    }
    return missing;
}

QString hostKeyOf(const QString& url) {
    const QUrl parsed(url.left(url.indexOf(u'/', url.indexOf(QLatin1String("://")) + 3)));
    const int defaultPort = parsed.scheme() == QLatin1String("https") ? 443 : 80;
    return parsed.host().toLower() + u':' + QString::number(parsed.port(defaultPort));
}

LineJobs pageJobs(int line, const QString& name, const QString& registrarHost, const QString& tldParameters) {
    LineJobs jobs;
    QueryJob job;
    job.line = line;
    job.url = queryUrl(registrarHost, name, tldParameters);
    // Unlike in the RDAP jobs, the host key here is the registrar host in lower case, with no
    // port.
    job.host = registrarHost.toLower();
    jobs.jobs.append(job);
    jobs.parts = 1;
    return jobs;
}

LineJobs rdapJobs(int line, const QString& name, const QStringList& tlds, const RdapBootstrap& bootstrap) {
    LineJobs jobs;
    for (const QString& tld : tlds) {
        const QString base = bootstrap.serverFor(tld);
        if (base.isEmpty()) {
            continue;  // named once when the scan starts
        }
        QueryJob job;
        job.line = line;
        // Parts are numbered in top-level domain order and count both requests and rows known at
        // once. Example: with com, xx and net ticked and no server for xx, com is part 0, net is
        // part 1, and parts is 2.
        job.part = jobs.parts++;
        job.domain = name + u'.' + tld;
        job.url = rdapDomainUrl(base, name, tld);
        // An empty URL means the name cannot be written as a domain, so a failed row fills its
        // part and no request is made.
        if (job.url.isEmpty()) {
            jobs.knownRows.append(
                {job.part,
                 {{line, job.domain, QString::fromUtf16(kFailedAnswer), QStringLiteral("不是有效的域名")}}});
            continue;
        }
        job.host = hostKeyOf(base);
        jobs.jobs.append(job);
    }
    return jobs;
}

FetchRequest requestFor(const QueryJob& job, QueryMethod method) {
    FetchRequest request;
    request.url = job.url;
    // Only RDAP requests ask for the RDAP JSON type; page requests carry no extra header.
    if (method == QueryMethod::Rdap) {
        request.extraHeaders = QStringLiteral("Accept: application/rdap+json\r\n");
    }
    return request;
}

ScanRow rdapRow(const QueryJob& job, const FetchResult& result) {
    // The row starts as failed, so every case not set below stays failed.
    ScanRow row{job.line, job.domain, QString::fromUtf16(kFailedAnswer), {}};
    if (!result.ok()) {
        row.note = result.reason;
        return row;
    }
    switch (statusOf(result.headers)) {
        case 200:
            row.answer = QStringLiteral("已注册");
            break;
        case 404:
            row.answer = QStringLiteral("未注册");
            break;
        default:
            row.note = noAnswerReason(result);
            // A 2xx status other than 200 gets only its status as the note, e.g. "服务器回复 HTTP 204",
            // in place of the general reason.
            if (statusOf(result.headers) >= 200 && statusOf(result.headers) <= 299) {
                row.note = QStringLiteral("服务器回复 HTTP %1").arg(statusOf(result.headers));
            }
            break;
    }
    return row;
}

}  // namespace qg::scanner
