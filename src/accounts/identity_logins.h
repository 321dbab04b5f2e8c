#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include "platform/settings.h"
#include "shell/identity_key.h"

class QTimer;
class QWebEngineProfile;

namespace qg::shell {
class IdentityProfiles;
}

namespace qg::accounts {

// The saved logins behind the identity tabs: a new identity's profile gets its user's saved cookies, and
// when the site renews the login there (a new session cookie), the user's saved entry follows, enciphered
// like any other, so that the next opening is still logged in. Nothing is written while an identity
// follows no login (it was logged out) or when the user's entry is gone.
class IdentityLogins : public QObject {
    Q_OBJECT
public:
    // cookieFolder holds the cookie-set files; settings must outlive the object.
    IdentityLogins(shell::IdentityProfiles& identities, QString cookieFolder,
                   const platform::QuillgateSettings& settings, QObject* parent = nullptr);
    ~IdentityLogins() override;

    // The login of profile's identity is now userName's saved one (after a switch or a save there): it is
    // read again from the file, and followed from now on.
    void adoptSavedLogin(QWebEngineProfile* profile);

signals:
    // The saved entry of key was brought up to date with the identity's renewed login.
    void loginFollowed(const qg::shell::IdentityKey& key);

private:
    void seed(QWebEngineProfile* profile, const shell::IdentityKey& key, const QUrl& origin);
    void watch(QWebEngineProfile* profile);
    void followPending();
    // Whether the browser's cookies of profile now agree with its known login.
    void checkAgreement(QWebEngineProfile* profile);
    QString savedLogin(const shell::IdentityKey& key) const;

    shell::IdentityProfiles& identities_;
    QString cookieFolder_;
    const platform::QuillgateSettings& settings_;
    // The saved login each identity last agreed with; the file is read only when that changes.
    QHash<QWebEngineProfile*, QString> known_;
    QSet<QWebEngineProfile*> changed_;
    QSet<QWebEngineProfile*> watched_;
    // Identities whose cookies have agreed with the known login since it was set: until then what the
    // browser reports may still be the login it replaced, which is no renewal.
    QSet<QWebEngineProfile*> agreed_;
    QTimer* follow_;
};

}  // namespace qg::accounts
