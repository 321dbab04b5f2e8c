#pragma once

#include <QString>

// Where the programs keep their files on this desktop.
namespace qg::platform {

// $XDG_DATA_HOME/quillgate (default ~/.local/share/quillgate): system.ini, Data/, Data/Cook/, Module/.
QString programFolder();

// A path below the program folder, e.g. programPath("Data/Favorites.mdb").
QString programPath(const QString& relative);

// $XDG_CONFIG_HOME/quillgate (default ~/.config/quillgate): quillgate.conf, domain-scanner.conf.
QString configFolder();

// $XDG_DATA_HOME (default ~/.local/share): the user's data folder, home of the shared cookie jar.
QString userDataFolder();

// The per-user cookie jar (Netscape cookie-file format) that domain-scanner writes and quillgate loads
// into its web profile at start-up: userDataFolder()/quillgate/cookies.txt.
QString sharedCookieJarPath();

// The installation step: creates the program folder with Data/, Data/Cook/ and Module/ when missing.
// Returns false when a folder could not be made.
bool ensureProgramFolders();

}  // namespace qg::platform
