/*
 * Runs a small login site on the test's local HTTP server: the constructor gives the server a
 * fallback that calls answer, which starts a session on "/login", renders a greeting page on "/"
 * and answers 404 for any other path. Sessions live in two hashes, sessions_ from token to user
 * and latest_ from user to the newest token, which sessionOf reads. userOf maps a request's "sid"
 * cookie back to a user through sessions_, so the page on "/" greets whoever the browser's cookies
 * name.
 */
#include "login_site.h"

#include <QUrl>
#include <QUrlQuery>

namespace qg::testing {

LoginSite::LoginSite(LocalHttpServer& server) {
    // The lambda captures this, so the server must not call the fallback after this LoginSite is
    // destroyed.
    server.setFallback([this](const RecordedRequest& request) { return answer(request); });
}

QString LoginSite::userOf(const RecordedRequest& request) const {
    // The first "sid" piece whose token is in sessions_ decides the user; unknown tokens are
    // skipped, and a request without a known one is answered as "nobody".
    for (const QByteArray& pair : request.header("Cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith("sid=")) {
            const QString user = sessions_.value(trimmed.mid(4));
            if (!user.isEmpty()) {
                return user;
            }
        }
    }
    return QStringLiteral("nobody");
}

HttpReply LoginSite::answer(const RecordedRequest& request) {
    const QUrl target(QString::fromUtf8(request.target));
    if (request.path() == "/login") {
        const QString user = QUrlQuery(target).queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
        // The counter keeps repeated logins of one user distinct, and the hex of the name follows
        // it; for example, the first login of "ab" gets "s1x6162".
        const QByteArray token = "s" + QByteArray::number(++issued_) + "x" + user.toUtf8().toHex();
        sessions_.insert(token, user);
        // latest_ keeps only the newest token per user, but older tokens stay in sessions_ and
        // still name their user.
        latest_.insert(user, token);
        HttpReply reply;
        reply.status = 302;
        reply.reason = "Found";
        reply.headers.append({QByteArray("Set-Cookie"), "sid=" + token + "; Path=/; HttpOnly"});
        reply.headers.append(
            {QByteArray("Set-Cookie"), "user=" + QUrl::toPercentEncoding(user) + "; Path=/"});
        reply.headers.append({QByteArray("Location"), QByteArray("/")});
        return reply;
    }
    if (request.path() == "/") {
        // The name is HTML-escaped before it goes into the title and heading, so a name holding
        // markup is shown as text.
        const QByteArray title = greeting(userOf(request)).toHtmlEscaped().toUtf8();
        return LocalHttpServer::html(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
            "</title></head><body><a id=\"popup\" href=\"/\" target=\"_blank\" "
            "style=\"display:block;width:200px;height:40px\">pop-up</a><h1>" +
            title +
            "</h1><form action=\"/login\"><input name=\"user\"><button>Log in</button>"
            "</form></body></html>");
    }
    HttpReply missing = LocalHttpServer::text("not found");
    missing.status = 404;
    missing.reason = "Not Found";
    return missing;
}

}  // namespace qg::testing
