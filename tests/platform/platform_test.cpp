/*
 * Checks where the program keeps its files and settings. programFolder and configFolder follow the
 * data and config homes that each test's TempHome provides. ensureProgramFolders creates the
 * install folders, giving a folder it makes itself rights for the owner only and leaving a folder
 * the user made as it is. Settings take built-in defaults until quillgate.conf or
 * domain-scanner.conf give a value. ScannerSettings reads the second file on its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/app_paths.h"
#include "platform/settings.h"
#include "temp_home.h"

namespace {

using namespace qg::platform;

// Each folder is its home plus "/quillgate", and programPath joins a name onto programFolder with
// one slash, e.g. "system.ini" becomes programFolder() + "/system.ini".
TEST(AppPathsTest, FollowsTheXdgFoldersAndCreatesTheInstallFolders) {
    qg::testing::TempHome home;
    EXPECT_EQ(programFolder(), home.dataHome() + QStringLiteral("/quillgate"));
    EXPECT_EQ(configFolder(), home.configHome() + QStringLiteral("/quillgate"));
    EXPECT_EQ(programPath(QStringLiteral("system.ini")), programFolder() + QStringLiteral("/system.ini"));

    // The folder must not exist yet, so the permission check below sees a folder that
    // ensureProgramFolders itself created.
    EXPECT_FALSE(QFileInfo::exists(programFolder()));
    ASSERT_TRUE(ensureProgramFolders());
    for (const char* sub : {"Data", "Data/Cook", "Module"}) {
        EXPECT_TRUE(QFileInfo(programPath(QString::fromLatin1(sub))).isDir()) << sub;
    }
    // Folders that already exist still count as success, so calling it on every start is allowed.
    EXPECT_TRUE(ensureProgramFolders()) << "a second start finds them in place";
    // The current user's bits are masked out, so what remains must be exactly the owner's read,
    // write and execute bits, with nothing for group or others.
    EXPECT_EQ(QFile::permissions(programFolder()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        << "a new program folder is the owner's alone";
}

// A folder made beforehand keeps whatever rights it was given, but the missing subfolders are
// still created inside it.
TEST(AppPathsTest, AProgramFolderTheUserMadeKeepsItsPermissions) {
    qg::testing::TempHome home;
    ASSERT_TRUE(QDir().mkpath(programFolder()));
    const QFile::Permissions given = QFile::permissions(programFolder());
    ASSERT_TRUE(ensureProgramFolders());
    EXPECT_EQ(QFile::permissions(programFolder()), given);
    EXPECT_TRUE(QFileInfo(programPath(QStringLiteral("Data/Cook"))).isDir());
}

// A relative XDG_DATA_HOME is not used; the path falls back to ~/.local/share, giving
// ~/.local/share/quillgate.
TEST(AppPathsTest, RelativeXdgValuesAreIgnored) {
    qg::testing::TempHome home;
    qputenv("XDG_DATA_HOME", "relative/place");
    EXPECT_EQ(programFolder(), QDir::homePath() + QStringLiteral("/.local/share/quillgate"));
}

// Before any setting is written, load() gives defaults: the built-in passwords, an empty home page
// and ~/Favorites.
TEST(SettingsTest, DefaultsApplyUntilTheFileSaysOtherwise) {
    qg::testing::TempHome home;
    QuillgateSettings defaults = QuillgateSettings::load();
    EXPECT_EQ(defaults.settingsPassword, defaultSettingsPassword());
    EXPECT_EQ(defaults.cookieSetPassword, defaultCookieSetPassword());
    EXPECT_TRUE(defaults.homePage.isEmpty());
    EXPECT_EQ(defaults.favoritesFolder, QDir::homePath() + QStringLiteral("/Favorites"));

    home.setSetting(QStringLiteral("quillgate.conf"), QStringLiteral("site/maker"),
                    QStringLiteral("http://127.0.0.1:8080/"));
    home.setSetting(QStringLiteral("quillgate.conf"), QStringLiteral("browser/home_page"),
                    QStringLiteral("http://127.0.0.1:8080/home.html"));
    home.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"),
                    QStringLiteral("127.0.0.1:9000"));
    QuillgateSettings settings = QuillgateSettings::load();
    EXPECT_EQ(settings.makerSite, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(settings.homePage, QStringLiteral("http://127.0.0.1:8080/home.html"));
    EXPECT_EQ(ScannerSettings::load().registrarHost, QStringLiteral("127.0.0.1:9000"));
}

}  // namespace
