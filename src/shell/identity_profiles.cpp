#include "shell/identity_profiles.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "shell/browser_page.h"

namespace qg::shell {

IdentityProfiles::IdentityProfiles(QWebEngineProfile* base, QObject* parent) : QObject(parent), base_(base) {}

IdentityProfiles::~IdentityProfiles() {
    // The window has deleted every page by now; the profiles are children and go with this object.
    records_.clear();
}

QWebEngineProfile* IdentityProfiles::profileFor(const IdentityKey& key, const QUrl& address) {
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->key != key) {
            continue;
        }
        // An identity that was logged out is the user again when opened as the user.
        if (!it->following && seeder_) {
            it->following = true;
            seeder_(it.key(), key, it->origin);
        }
        return it.key();
    }
    // No storage name: off the record, nothing of it is written to disk.
    auto* profile = new QWebEngineProfile(this);
    // The site's root, on the identity's domain: the tab itself may have been elsewhere when it was kept.
    QUrl origin;
    origin.setScheme(address.scheme() == u"https" ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(key.domain);
    origin.setPath(QStringLiteral("/"));
    records_.insert(profile, Record{key, origin});
    emit profileAdded(profile);
    if (seeder_) {
        seeder_(profile, key, origin);
    }
    return profile;
}

void IdentityProfiles::release(QWebEngineProfile* profile) {
    const auto found = records_.constFind(profile);
    if (found != records_.constEnd() && found->pages == 0) {
        emit profileEnding(profile);
        records_.remove(profile);
        profile->deleteLater();
    }
}

void IdentityProfiles::adopt(QWebEnginePage* page) {
    QWebEngineProfile* profile = page->profile();
    const auto found = records_.find(profile);
    if (found == records_.end()) {
        return;
    }
    ++found->pages;
    connect(page, &QObject::destroyed, this, [this, profile] { pageGone(profile); });
}

void IdentityProfiles::pageGone(QWebEngineProfile* profile) {
    const auto found = records_.find(profile);
    if (found == records_.end()) {
        return;
    }
    if (--found->pages <= 0) {
        found->pages = 0;
        // The page's own destruction is still under way: the profile goes once it has returned.
        release(profile);
    }
}

std::optional<IdentityKey> IdentityProfiles::identityOf(const QWebEngineProfile* profile) const {
    const auto found = records_.constFind(const_cast<QWebEngineProfile*>(profile));
    if (found == records_.constEnd()) {
        return std::nullopt;
    }
    return found->key;
}

std::optional<IdentityKey> IdentityProfiles::identityOf(const Page* page) const {
    const QWebEngineProfile* profile = profileOf(page);
    return profile != nullptr ? identityOf(profile) : std::nullopt;
}

QWebEngineProfile* IdentityProfiles::profileOf(const Page* page) {
    const auto* browserPage = qobject_cast<const BrowserPage*>(page);
    return browserPage != nullptr && browserPage->enginePage() != nullptr
               ? browserPage->enginePage()->profile()
               : nullptr;
}

QUrl IdentityProfiles::originOf(const QWebEngineProfile* profile) const {
    return records_.value(const_cast<QWebEngineProfile*>(profile)).origin;
}

void IdentityProfiles::rename(QWebEngineProfile* profile, const IdentityKey& key) {
    const auto found = records_.find(profile);
    if (found == records_.end() || found->key == key) {
        return;
    }
    found->key = key;
    emit identityChanged(profile);
}

bool IdentityProfiles::isFollowing(const QWebEngineProfile* profile) const {
    return records_.value(const_cast<QWebEngineProfile*>(profile)).following;
}

void IdentityProfiles::setFollowing(QWebEngineProfile* profile, bool following) {
    const auto found = records_.find(profile);
    if (found != records_.end()) {
        found->following = following;
    }
}

}  // namespace qg::shell
