// The system tools table and the settings file: the checks of the settings dialog and the file it writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "file_size_limit.h"
#include "temp_home.h"
#include "test_files.h"
#include "tools/settings_store.h"
#include "tools/system_tools.h"

namespace qg::tools {
namespace {

// Settings the checks are expected to accept; each row changes one field, so any problem reported
// comes from that field.
platform::QuillgateSettings validSettings() {
    platform::QuillgateSettings settings;
    settings.makerSite = QStringLiteral("http://www.quillgate.example");
    settings.baiduHost = QStringLiteral("www.baidu.com");
    settings.googleHost = QStringLiteral("www.google.com");
    settings.xunleiHost = QStringLiteral("search.xunlei.com");
    settings.homePage = QStringLiteral("http://127.0.0.1:8080/home.html");
    settings.searchPage = QStringLiteral("http://www.baidu.com");
    settings.favoritesFolder = QStringLiteral("/home/user/Favorites");
    return settings;
}

// One row: name becomes the test's suffix, change edits the valid settings, and messagePart is
// text the problem must contain.
struct SettingsRow {
    const char* name;
    void (*change)(platform::QuillgateSettings&);
    const char* messagePart;  // empty: the settings are valid
};

class SettingsCheck : public ::testing::TestWithParam<SettingsRow> {};

TEST_P(SettingsCheck, NamesTheFirstInvalidValue) {
    platform::QuillgateSettings settings = validSettings();
    GetParam().change(settings);
    const QString problem = settingsProblem(settings);
    // An empty part means no problem at all. Otherwise only a substring is checked, so the wording
    // around the field's label may change.
    if (*GetParam().messagePart == '\0') {
        EXPECT_EQ(problem.toStdString(), "");
    } else {
        EXPECT_TRUE(problem.contains(QString::fromUtf8(GetParam().messagePart))) << problem.toStdString();
    }
}

// The rows cover odd values that must be accepted (an empty or schemeless home page, about:blank,
// a host with a port) as well as values that must be rejected. The last lambda names each instance
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsCheck,
    ::testing::Values(
        SettingsRow{"AllValid", [](platform::QuillgateSettings&) {}, ""},
        SettingsRow{"EmptyHomePage", [](platform::QuillgateSettings& s) { s.homePage.clear(); }, ""},
        SettingsRow{"HomePageWithoutScheme",
                    [](platform::QuillgateSettings& s) { s.homePage = "www.example.com"; }, ""},
        SettingsRow{"AboutBlankHomePage", [](platform::QuillgateSettings& s) { s.homePage = "about:blank"; },
                    ""},
        SettingsRow{"HostWithPort", [](platform::QuillgateSettings& s) { s.xunleiHost = "127.0.0.1:8080"; },
                    ""},
        SettingsRow{"HomePageWithSpace", [](platform::QuillgateSettings& s) { s.homePage = "not a url"; },
                    "主页"},
        SettingsRow{"HomePageWithoutHost", [](platform::QuillgateSettings& s) { s.homePage = "http://"; },
                    "主页"},
        SettingsRow{"SearchPageNotAUrl", [](platform::QuillgateSettings& s) { s.searchPage = "a b"; },
                    "搜索页面"},
        SettingsRow{"HostWithSpace", [](platform::QuillgateSettings& s) { s.baiduHost = "www.bai du.com"; },
                    "百度"},
        SettingsRow{"EmptyHost", [](platform::QuillgateSettings& s) { s.googleHost.clear(); }, "GOOGLE"},
        SettingsRow{"HostWithPath", [](platform::QuillgateSettings& s) { s.googleHost = "www.google.com/x"; },
                    "GOOGLE"},
        SettingsRow{"HostWithScheme", [](platform::QuillgateSettings& s) { s.xunleiHost = "http://x.com"; },
                    "迅雷"},
        SettingsRow{"PortTooLarge", [](platform::QuillgateSettings& s) { s.xunleiHost = "x.com:70000"; },
                    "迅雷"},
        SettingsRow{"MakerSiteNotHttp", [](platform::QuillgateSettings& s) { s.makerSite = "ftp://x.com"; },
                    "官方网站"},
        SettingsRow{"MakerSiteWithoutScheme", [](platform::QuillgateSettings& s) { s.makerSite = "x.com"; },
                    "官方网站"},
        SettingsRow{"RelativeFavoritesFolder",
                    [](platform::QuillgateSettings& s) { s.favoritesFolder = "Favorites"; }, "收藏夹"}),
    [](const ::testing::TestParamInfo<SettingsRow>& info) { return std::string(info.param.name); });

// Each test gets a fresh temporary home and store; path() is the file the store is expected to
// write inside that home.
class SettingsFile : public ::testing::Test {
protected:
    QString path() const { return home.configHome() + QStringLiteral("/quillgate/quillgate.conf"); }
    qg::testing::TempHome home;
    ConfFileSettingsStore store;
};

TEST_F(SettingsFile, SavedValuesReadBackAndOtherKeysStay) {
    // Keys the settings struct does not set: the password must come back on load and the unknown
    // key must stay, so a save has to edit the file rather than rewrite it with only its own keys.
    home.setSetting("quillgate.conf", "keyed_files/settings_password", QStringLiteral("口令"));
    home.setSetting("quillgate.conf", "extra/unknown", QStringLiteral("kept"));
    platform::QuillgateSettings settings = validSettings();
    // The read-back check expects the trailing slashes to be gone after save and load.
    settings.makerSite = QStringLiteral("https://maker.example//");
    settings.favoritesFolder = QStringLiteral("/srv/收藏 夹");
    ASSERT_TRUE(store.save(settings));

    const platform::QuillgateSettings read = store.load();
    EXPECT_EQ(read.makerSite, QStringLiteral("https://maker.example"));
    EXPECT_EQ(read.homePage, settings.homePage);
    EXPECT_EQ(read.searchPage, settings.searchPage);
    EXPECT_EQ(read.baiduHost, settings.baiduHost);
    EXPECT_EQ(read.googleHost, settings.googleHost);
    EXPECT_EQ(read.xunleiHost, settings.xunleiHost);
    EXPECT_EQ(read.favoritesFolder, settings.favoritesFolder);
    EXPECT_EQ(read.settingsPassword, QStringLiteral("口令"));
    QSettings file(path(), QSettings::IniFormat);
    EXPECT_EQ(file.value("extra/unknown").toString(), QStringLiteral("kept"));
}

TEST_F(SettingsFile, ANewFileIsTheOwnersAloneAndAFailedSaveLeavesTheOldOne) {
    ASSERT_TRUE(store.save(validSettings()));
    // Masking out the group and other read bits must leave nothing, so no one but the owner can
    // read the new file.
    EXPECT_EQ(QFile::permissions(path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QByteArray before = qg::testing::fileBytes(path());

    // A disk that takes no more than a few bytes: the old file stays as it was.
    platform::QuillgateSettings other = validSettings();
    other.homePage = QStringLiteral("http://other.example");
    platform::FileWriteResult result;
    {
        // The limit lives only in this block, so the file checks below run without it.
        const qg::testing::FileSizeLimit limit(16);
        // Without an active limit the save could succeed and the test would prove nothing.
        ASSERT_TRUE(limit.active());
        result = store.save(other);
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(qg::testing::fileBytes(path()), before);
    // Only the settings file may remain: any scratch copy the failed save made must be gone.
    EXPECT_EQ(qg::testing::folderEntries(home.configHome() + QStringLiteral("/quillgate")),
              QStringList{QStringLiteral("quillgate.conf")});
}

// A file of a few kilobytes (a password, a section of another program's) and a size limit somewhere on the
// way: the scratch copy, the edited copy, the file itself. The save fails and the file stays as it was.
TEST_F(SettingsFile, ASaveCutShortAnywhereFailsAndLeavesTheFileAsItWas) {
    home.setSetting("quillgate.conf", "keyed_files/settings_password", QStringLiteral("口令"));
    home.setSetting("quillgate.conf", "other/long", QString(8000, u'x'));
    const QByteArray before = qg::testing::fileBytes(path());
    // Limits that cut the save at different points: 16 bytes stops everything, size minus 100 cuts
    // a copy of the old file, size plus 64 lets that copy through but not the larger edited one,
    // and 8192 falls on a page boundary near the file's roughly 8 KB.
    const struct {
        const char* name;
        qint64 limit;
    } rows[] = {
        {"NothingFits", 16},
        {"TheCopyIsCut", before.size() - 100},
        {"TheEditedCopyIsCut", before.size() + 64},
        {"AtAPageBoundary", 8192},
    };
    platform::QuillgateSettings other = validSettings();
    // The 400-character page makes the edited file well over 64 bytes longer than the old one, so
    // the TheEditedCopyIsCut limit stops it.
    other.homePage = QStringLiteral("http://other.example/") + QString(400, u'p');
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform::FileWriteResult result;
        {
            const qg::testing::FileSizeLimit limit(static_cast<rlim_t>(row.limit));
            ASSERT_TRUE(limit.active());
            result = store.save(other);
        }
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_EQ(qg::testing::fileBytes(path()), before);
        EXPECT_EQ(qg::testing::folderEntries(home.configHome() + QStringLiteral("/quillgate")),
                  QStringList{QStringLiteral("quillgate.conf")});
    }
    // After every failed try, a save with no limit must still succeed and keep the password, so
    // the failures left nothing that blocks a later save.
    ASSERT_TRUE(store.save(other));
    EXPECT_EQ(store.load().homePage, other.homePage);
    EXPECT_EQ(store.load().settingsPassword, QStringLiteral("口令"));
}

TEST(SystemTools, EveryMenuItemHasARowAndTheFirstInstalledCandidateIsUsed) {
    const QStringList items = {"记事本",     "计算器",     "画图",       "系统配置程序", "注册表编辑器",
                               "计算机管理", "策略编辑器", "命令提示符", "远程桌面连接"};
    // The table must list exactly these menu items in this order, each with at least one
    // candidate, and an unknown item must give nullptr.
    ASSERT_EQ(systemToolTable().size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(systemToolTable()[i].menuItem, items[i]);
        EXPECT_FALSE(systemToolTable()[i].candidates.isEmpty());
    }
    EXPECT_EQ(systemTool(QStringLiteral("Internet选项")), nullptr);

    QTemporaryDir bin;
    const SystemTool& editor = *systemTool(QStringLiteral("记事本"));
    const QByteArray oldPath = qgetenv("PATH");
    // PATH now names only an empty temporary folder, so no program is found until the test adds
    // one.
    qputenv("PATH", bin.path().toLocal8Bit());
    EXPECT_EQ(findSystemTool(editor), QString());
    // Needs at least four candidates. Candidates 1 and 3 are both installed, and the lookup must
    // return 1, the earlier in the list.
    for (const QString& name : {editor.candidates[1], editor.candidates[3]}) {
        const QString program = bin.filePath(name);
        qg::testing::putFileBytes(program, "#!/bin/sh\n");
        // Owner read and execute bits let the script count as an installed program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(findSystemTool(editor), bin.filePath(editor.candidates[1]));
    // PATH is put back by hand for the tests that follow.
    qputenv("PATH", oldPath);
}

}  // namespace
}  // namespace qg::tools
