#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebEngineProfile>
#include <functional>
#include <optional>

#include "shell/identity_key.h"

class QWebEnginePage;

namespace qg::shell {

class Page;

// The web profiles of the window: the ordinary one, and one off-the-record profile per identity (a saved
// user of a site opened in tabs of its own), so that each identity keeps its own cookies, nothing of it
// reaches the disk, and logging out in one never touches another. An identity's profile is made on first
// use, seeded with the user's saved login by the seeder, and ends once the last page in it has gone.
class IdentityProfiles : public QObject {
    Q_OBJECT
public:
    // Puts the saved login of key into a new identity's profile, for requests to origin (the site's root).
    using Seeder =
        std::function<void(QWebEngineProfile* profile, const IdentityKey& key, const QUrl& origin)>;

    // base: the ordinary profile, owned elsewhere.
    IdentityProfiles(QWebEngineProfile* base, QObject* parent);
    ~IdentityProfiles() override;

    QWebEngineProfile* base() const { return base_; }
    void setSeeder(Seeder seeder) { seeder_ = std::move(seeder); }

    // The profile of key's identity: the open one (seeded again when it was logged out), or a new one seeded
    // for the site of key's domain, by address's scheme. A new profile that no page takes (the tab limit
    // refused it) ends with release().
    QWebEngineProfile* profileFor(const IdentityKey& key, const QUrl& address);
    // Ends profile when no page uses it.
    void release(QWebEngineProfile* profile);
    // Counts page as a user of its profile: the profile ends when the last of them has gone.
    void adopt(QWebEnginePage* page);

    // The identity of a profile or of a browser's page; nothing for the ordinary profile.
    std::optional<IdentityKey> identityOf(const QWebEngineProfile* profile) const;
    std::optional<IdentityKey> identityOf(const Page* page) const;
    // The profile of a browser's page; null for a page without a web engine.
    static QWebEngineProfile* profileOf(const Page* page);
    // The address the identity's login belongs to (the site as it was opened).
    QUrl originOf(const QWebEngineProfile* profile) const;

    // The identity becomes another user of the site (switched to, or saved under another name).
    void rename(QWebEngineProfile* profile, const IdentityKey& key);

    // Whether a renewed login of the identity updates the user's saved entry: not after logging out.
    bool isFollowing(const QWebEngineProfile* profile) const;
    void setFollowing(QWebEngineProfile* profile, bool following);

    QList<QWebEngineProfile*> identityProfiles() const { return records_.keys(); }

signals:
    // A new identity's profile, before it is seeded: the settings, interceptors and download handling that
    // every profile of the window shares go on here.
    void profileAdded(QWebEngineProfile* profile);
    // An identity was renamed.
    void identityChanged(QWebEngineProfile* profile);
    // The last page of an identity has gone; its profile goes next.
    void profileEnding(QWebEngineProfile* profile);

private:
    struct Record {
        IdentityKey key;
        QUrl origin;
        int pages = 0;
        bool following = true;
    };
    void pageGone(QWebEngineProfile* profile);

    QWebEngineProfile* base_;
    QHash<QWebEngineProfile*, Record> records_;
    Seeder seeder_;
};

}  // namespace qg::shell
