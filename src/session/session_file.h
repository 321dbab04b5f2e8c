#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/atomic_file.h"

// The open tabs' addresses of a running program, kept in one small file while it runs and removed when it
// closes cleanly: a file found at start-up was left by a run that crashed or was killed.
namespace qg::session {

// The file of the program's folder that holds them.
QString sessionFilePath();

// A tab of a session: its address and, for an identity tab, whose it is (the site's domain and the user's
// name; both empty for an ordinary tab).
struct SessionTab {
    QString address;
    QString identityDomain;
    QString identityUser;

    bool operator==(const SessionTab&) const = default;
};

// The tabs in a session file's bytes, in tab order; none for bytes of another kind.
QList<SessionTab> parseSessionTabs(const QByteArray& bytes);
// The bytes of a session file holding tabs; blank tabs are left out. parseSessionTabs gives every other
// tab back exactly; a line break in an address becomes %0A or %0D.
QByteArray buildSessionTabs(const QList<SessionTab>& tabs);
// The tabs that a run which did not close cleanly left at path, as readLeftBehindSession.
QList<SessionTab> readLeftBehindTabs(const QString& path);
platform::FileWriteResult writeSessionTabs(const QString& path, const QList<SessionTab>& tabs);

// The addresses in a session file's bytes, in tab order; none for bytes of another kind.
QStringList parseSession(const QByteArray& bytes);
// The bytes of a session file holding addresses; blank tabs are left out. parseSession gives every other
// address back exactly; a line break in one becomes %0A or %0D.
QByteArray buildSession(const QStringList& addresses);

// The addresses a run that did not close cleanly left at path; none when no such file exists or it holds
// nothing worth reopening. A file that cannot be read counts as none.
QStringList readLeftBehindSession(const QString& path);

// Replaces the file at path whole with addresses.
platform::FileWriteResult writeSession(const QString& path, const QStringList& addresses);

}  // namespace qg::session
