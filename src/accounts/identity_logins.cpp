/*
 * Keeps each identity profile's cookies and its user's saved entry in step. IdentityProfiles calls
 * seed for a new profile, which loads the saved text into known_, sets its cookies and watches the
 * store. Each store report marks the profile in changed_, and a short single-shot timer then runs
 * followPending over all marked profiles. A profile is followed only after agreed_ shows its
 * cookies matched known_. A renewed value is then laid over the file's current entry and written
 * back. Per-profile state lives in four containers keyed by profile, all cleared when the profile
 * ends.
 */
#include "accounts/identity_logins.h"

#include <QTimer>
#include <QWebEngineProfile>
#include <utility>

#include "accounts/cookie_set_path.h"
#include "accounts/cookie_text.h"
#include "keyed/keyed_file.h"
#include "shell/identity_profiles.h"
#include "shell/profile_cookies.h"

namespace qg::accounts {

namespace {

// A login renewal comes with a burst of cookie reports (one page load sets several): one look covers them.
constexpr int kFollowDelayMs = 200;

}  // namespace

IdentityLogins::IdentityLogins(shell::IdentityProfiles& identities, QString cookieFolder,
                               const platform::QuillgateSettings& settings, QObject* parent)
    : QObject(parent),
      identities_(identities),
      cookieFolder_(std::move(cookieFolder)),
      settings_(settings),
      follow_(new QTimer(this)) {
    // Starting only an idle timer means the first report of a burst starts the 200 ms wait, and
    // later reports join the same run.
    follow_->setSingleShot(true);
    follow_->setInterval(kFollowDelayMs);
    connect(follow_, &QTimer::timeout, this, &IdentityLogins::followPending);
    identities_.setSeeder([this](QWebEngineProfile* profile, const shell::IdentityKey& key,
                                 const QUrl& origin) { seed(profile, key, origin); });
    // Every per-profile entry is dropped, so a later profile at the same address starts with none.
    connect(&identities_, &shell::IdentityProfiles::profileEnding, this, [this](QWebEngineProfile* profile) {
        known_.remove(profile);
        changed_.remove(profile);
        watched_.remove(profile);
        agreed_.remove(profile);
    });
    connect(&identities_, &shell::IdentityProfiles::identityChanged, this, &IdentityLogins::adoptSavedLogin);
    // Profiles that already exist are watched but not seeded, so their known_ stays empty and
    // followPending skips them until adoptSavedLogin runs.
    for (QWebEngineProfile* profile : identities_.identityProfiles()) {
        watch(profile);
    }
}

IdentityLogins::~IdentityLogins() {
    // The seeder captures this, so it is cleared before the object goes.
    identities_.setSeeder({});
}

QString IdentityLogins::savedLogin(const shell::IdentityKey& key) const {
    const QString path = cookieSetPath(cookieFolder_, key.domain);
    if (path.isEmpty()) {
        return {};
    }
    // A missing user reads as empty text, which the callers treat as "no saved login".
    return keyed::KeyedFile::readValue(path, settings_.cookieSetPassword, cookieSetSection(), key.user,
                                       QString());
}

void IdentityLogins::seed(QWebEngineProfile* profile, const shell::IdentityKey& key, const QUrl& origin) {
    const QString saved = savedLogin(key);
    // checkAgreement runs before the seed cookies are set, on whatever the profile already held.
    known_.insert(profile, saved);
    checkAgreement(profile);
    // The same site's cookies in the ordinary profile show which of the saved ones are HttpOnly, and their
    // paths; the saved text does not keep them.
    const QList<QNetworkCookie> templates = shell::ProfileCookies::of(identities_.base()).cookiesFor(origin);
    shell::ProfileCookies& cookies = shell::ProfileCookies::of(profile);
    for (const QNetworkCookie& cookie : seedCookies(saved, templates)) {
        cookies.setCookie(cookie, origin);
    }
    watch(profile);
}

void IdentityLogins::watch(QWebEngineProfile* profile) {
    if (watched_.contains(profile)) {
        return;
    }
    watched_.insert(profile);
    // A report only marks the profile; the comparison waits for the timer.
    shell::ProfileCookies::of(profile).watchChanges(this, [this, profile] {
        changed_.insert(profile);
        if (!follow_->isActive()) {
            follow_->start();
        }
    });
}

void IdentityLogins::adoptSavedLogin(QWebEngineProfile* profile) {
    if (const std::optional<shell::IdentityKey> key = identities_.identityOf(profile)) {
        known_.insert(profile, savedLogin(*key));
        checkAgreement(profile);
        identities_.setFollowing(profile, true);
    }
}

void IdentityLogins::checkAgreement(QWebEngineProfile* profile) {
    const QList<QNetworkCookie> held =
        shell::ProfileCookies::of(profile).cookiesFor(identities_.originOf(profile));
    // Any new non-empty held value means disagreement. With known "sid=a", a held sid of "b" is
    // not agreed, while "a", an empty value or no sid at all is agreed.
    if (followedLogin(known_.value(profile), held)) {
        agreed_.remove(profile);
    } else {
        agreed_.insert(profile);
    }
}

void IdentityLogins::followPending() {
    // Emptying changed_ before the loop keeps reports that arrive while the file is read or
    // written for the next run.
    const QSet<QWebEngineProfile*> pending = std::exchange(changed_, {});
    for (QWebEngineProfile* profile : pending) {
        const std::optional<shell::IdentityKey> key = identities_.identityOf(profile);
        const QString known = known_.value(profile);
        if (!key || known.isEmpty() || !identities_.isFollowing(profile)) {
            continue;
        }
        // The first report after seeding or adopting only settles agreement, and even that report
        // is not followed.
        if (!agreed_.contains(profile)) {
            checkAgreement(profile);
            continue;
        }
        const QList<QNetworkCookie> held =
            shell::ProfileCookies::of(profile).cookiesFor(identities_.originOf(profile));
        if (!followedLogin(known, held)) {
            continue;  // nothing new: the file is not even read
        }
        // The entry as it is now (a save elsewhere may have replaced it), and only while it exists: a
        // deleted user is not brought back.
        const QString saved = savedLogin(*key);
        // The renewed values are laid over the file's current text, not over known_, so pieces
        // changed by another save survive.
        const std::optional<QString> renewed = saved.isEmpty() ? std::nullopt : followedLogin(saved, held);
        const QString path = cookieSetPath(cookieFolder_, key->domain);
        if (!renewed || !keyed::KeyedFile::writeValue(path, settings_.cookieSetPassword, cookieSetSection(),
                                                      key->user, *renewed)) {
            // An empty file entry leaves known_ empty, so later runs stop at the known.isEmpty()
            // test. A failed write leaves the old text, so the next report tries again.
            known_.insert(profile, saved);
            continue;
        }
        known_.insert(profile, *renewed);
        emit loginFollowed(*key);
    }
}

}  // namespace qg::accounts
