#pragma once

#include <QString>

#include "local_http_server.h"

// A registrar's answer page as the scan reads it: the number of answer cells depends on the name asked
// ("none…" no cell, "one…" one, "three…" three, anything else one), the texts are UTF-8.
namespace qg::testing {

inline HttpReply registrarPage(const QString& name) {
    const QByteArray domain = name.toUtf8();
    auto cell = [](const QByteArray& full, const QByteArray& answer) {
        // The domain, one tag, then the answer: the scan's pattern skips exactly one tag between them.
        return "<tr><td bgcolor=\"#FFFFFF\" class=\"ll\">" + full + "<font color=\"#FF0000\">" + answer +
               "</font></td></tr>\n";
    };
    QByteArray body = "<html><body><table>\n";
    if (name.startsWith(QLatin1String("three"))) {
        body += cell(domain + ".com", "已被注册") + cell(domain + ".net", "未被注册") +
                cell(domain + ".cn", "已被注册");
    } else if (name.startsWith(QLatin1String("none"))) {
        body += "<tr><td>没有结果</td></tr>\n";
    } else if (name.startsWith(QLatin1String("one"))) {
        body += cell(domain + ".com", "未被注册");
    } else {
        body += cell(domain + ".com", "已被注册");
    }
    body += "</table></body></html>\n";
    return LocalHttpServer::html(body);
}

}  // namespace qg::testing
