#pragma once

#include <QString>

// The plain settings of the two programs, read from INI files in the config folder. A missing file or key
// gives the default; the files are never written by the programs, only by the user (or a test).
namespace qg::platform {

struct QuillgateSettings {
    QString makerSite;       // [site] maker: base URL of the maker's web site, no trailing slash
    QString baiduHost;       // [search] baidu
    QString googleHost;      // [search] google
    QString xunleiHost;      // [search] xunlei
    QString homePage;        // [browser] home_page
    QString searchPage;      // [browser] search_page
    QString favoritesFolder; // [favorites] folder
    QString settingsPassword;  // [keyed_files] settings_password: password of system.ini
    QString cookieSetPassword; // [keyed_files] cookie_set_password: password of the cookie sets

    // Reads configFolder()/quillgate.conf.
    static QuillgateSettings load();
};

struct ScannerSettings {
    QString registrarHost;  // [registrar] host: a host with an optional ":port"

    // Reads configFolder()/domain-scanner.conf.
    static ScannerSettings load();
};

// The built-in passwords of the two keyed-file kinds; the settings above default to them.
QString defaultSettingsPassword();
QString defaultCookieSetPassword();

}  // namespace qg::platform
