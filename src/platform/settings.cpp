#include "platform/settings.h"

#include <QDir>
#include <QSettings>

#include "platform/app_paths.h"

namespace qg::platform {

namespace {

QString readText(QSettings& file, const char* key, const QString& fallback) {
    return file.value(QLatin1String(key), fallback).toString();
}

QString withoutTrailingSlash(QString url) {
    while (url.endsWith(u'/')) {
        url.chop(1);
    }
    return url;
}

}  // namespace

QString defaultSettingsPassword() { return QStringLiteral("千门"); }

QString defaultCookieSetPassword() { return QStringLiteral("qg"); }

QuillgateSettings QuillgateSettings::load() {
    QSettings file(configFolder() + QStringLiteral("/quillgate.conf"), QSettings::IniFormat);
    QuillgateSettings settings;
    // The maker's site has no public host yet: a reserved name keeps every request local and silent.
    settings.makerSite = withoutTrailingSlash(readText(file, "site/maker", QStringLiteral("http://www.quillgate.example")));
    settings.baiduHost = readText(file, "search/baidu", QStringLiteral("www.baidu.com"));
    settings.googleHost = readText(file, "search/google", QStringLiteral("www.google.com"));
    settings.xunleiHost = readText(file, "search/xunlei", QStringLiteral("search.xunlei.com"));
    settings.homePage = readText(file, "browser/home_page", QString());
    settings.searchPage = readText(file, "browser/search_page", QStringLiteral("http://www.baidu.com"));
    settings.favoritesFolder = readText(file, "favorites/folder", QDir::homePath() + QStringLiteral("/Favorites"));
    settings.settingsPassword = readText(file, "keyed_files/settings_password", defaultSettingsPassword());
    settings.cookieSetPassword = readText(file, "keyed_files/cookie_set_password", defaultCookieSetPassword());
    return settings;
}

ScannerSettings ScannerSettings::load() {
    QSettings file(configFolder() + QStringLiteral("/domain-scanner.conf"), QSettings::IniFormat);
    ScannerSettings settings;
    settings.registrarHost = readText(file, "registrar/host", QStringLiteral("www.net.cn"));
    return settings;
}

}  // namespace qg::platform
