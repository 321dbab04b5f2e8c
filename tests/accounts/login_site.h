#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "local_http_server.h"

namespace qg::testing {

// A site with a login on a local server. "/login?user=NAME" (the form's target) starts a session: an
// HttpOnly cookie "sid" names it, an ordinary cookie "user" carries the name, and the answer redirects to
// "/". "/" greets the user of the request's session in its title, "Hello, NAME", or "Hello, nobody"; a link
// at its top left opens "/" again in a new window.
class LoginSite {
public:
    // Serves the site through server's fallback.
    explicit LoginSite(LocalHttpServer& server);

    static QString greeting(const QString& userName) { return QStringLiteral("Hello, ") + userName; }

    // The session token the server last gave userName.
    QByteArray sessionOf(const QString& userName) const { return latest_.value(userName); }

private:
    HttpReply answer(const RecordedRequest& request);
    QString userOf(const RecordedRequest& request) const;

    QHash<QByteArray, QString> sessions_;  // token -> user
    QHash<QString, QByteArray> latest_;    // user -> the token last given
    int issued_ = 0;
};

}  // namespace qg::testing
