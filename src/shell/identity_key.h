#pragma once

#include <QColor>
#include <QString>

// Whose an identity tab is: a user saved for a site, by the site's domain (its cookie-set file) and the
// user's name there.
namespace qg::shell {

struct IdentityKey {
    QString domain;
    QString user;

    bool operator==(const IdentityKey&) const = default;
};

// The colour of an identity's tabs: the same for the same user of the same site in every run, far enough
// from white and black to read on a tab.
QColor identityColour(const IdentityKey& key);

// The text that names whose a page is, put before its tab caption and window title: "[user] ".
QString identityMark(const IdentityKey& key);

}  // namespace qg::shell
