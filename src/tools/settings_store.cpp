#include "tools/settings_store.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/app_paths.h"

namespace qg::tools {

namespace {

bool hasWhitespace(const QString& text) {
    for (const QChar c : text) {
        if (c.isSpace()) {
            return true;
        }
    }
    return false;
}

// An address as the address bar takes it: a scheme may be left out ("www.example.com").
bool isPageAddress(const QString& text) {
    if (text.isEmpty() || hasWhitespace(text)) {
        return false;
    }
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https" || scheme == u"ftp") {
        return !url.host().isEmpty();
    }
    return scheme == u"file" || scheme == u"about";
}

bool isWebSite(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return !hasWhitespace(text) && url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

bool isHost(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s/?#@:\\\\]+(:[0-9]{1,5})?$"));
    if (!pattern.match(text).hasMatch()) {
        return false;
    }
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.port(0) <= 65535;
}

using SettingsMap = QMap<QString, QVariant>;

SettingsMap everyValue(const QSettings& file) {
    SettingsMap values;
    for (const QString& key : file.allKeys()) {
        values.insert(key, file.value(key));
    }
    return values;
}

}  // namespace

QString settingsProblem(const platform::QuillgateSettings& settings) {
    if (!settings.homePage.isEmpty() && !isPageAddress(settings.homePage)) {
        return QStringLiteral("主页“%1”不是网址。").arg(settings.homePage);
    }
    if (!settings.searchPage.isEmpty() && !isPageAddress(settings.searchPage)) {
        return QStringLiteral("搜索页面“%1”不是网址。").arg(settings.searchPage);
    }
    const struct {
        const char* name;
        const QString& host;
    } hosts[] = {
        {"百度", settings.baiduHost}, {"GOOGLE", settings.googleHost}, {"迅雷", settings.xunleiHost}};
    for (const auto& entry : hosts) {
        if (!isHost(entry.host)) {
            return QStringLiteral("%1搜索主机“%2”不是主机名（可带“:端口”，不能有空格）。")
                .arg(QString::fromUtf8(entry.name), entry.host);
        }
    }
    if (!isWebSite(settings.makerSite)) {
        return QStringLiteral("官方网站“%1”不是 http:// 或 https:// 网址。").arg(settings.makerSite);
    }
    if (settings.favoritesFolder.isEmpty() || !QDir::isAbsolutePath(settings.favoritesFolder)) {
        return QStringLiteral("收藏夹文件夹“%1”不是完整路径。").arg(settings.favoritesFolder);
    }
    return {};
}

QString ConfFileSettingsStore::path() {
    return platform::configFolder() + QStringLiteral("/quillgate.conf");
}

platform::QuillgateSettings ConfFileSettingsStore::load() const {
    return platform::QuillgateSettings::load();
}

platform::FileWriteResult ConfFileSettingsStore::save(const platform::QuillgateSettings& settings) {
    const QString target = path();
    if (!QDir().mkpath(platform::configFolder())) {
        return {false, QStringLiteral("cannot make the folder %1").arg(platform::configFolder())};
    }
    // QSettings edits a copy of the file, so that the keys it does not know survive; the copy's bytes
    // then replace the file in one step. QSettings does not notice when its own write of the copy stops
    // short (a full disk, a size limit): the bytes are read back under another name and must hold every
    // key with its value before they replace the file.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return {false, scratch.errorString()};
    }
    const QString copy = scratch.filePath(QStringLiteral("quillgate.conf"));
    if (QFile::exists(target)) {
        QFile original(target);
        if (!original.open(QIODevice::ReadOnly)) {
            return {false, QStringLiteral("cannot read %1: %2").arg(target, original.errorString())};
        }
        if (const platform::FileWriteResult copied = platform::writeFileAtomically(copy, original.readAll());
            !copied) {
            return copied;
        }
    }
    SettingsMap expected;
    {
        QSettings file(copy, QSettings::IniFormat);
        if (file.status() != QSettings::NoError) {
            return {false, QStringLiteral("%1 is not a settings file").arg(target)};
        }
        QString maker = settings.makerSite;
        while (maker.endsWith(u'/')) {
            maker.chop(1);
        }
        file.setValue(QStringLiteral("site/maker"), maker);
        file.setValue(QStringLiteral("search/baidu"), settings.baiduHost);
        file.setValue(QStringLiteral("search/google"), settings.googleHost);
        file.setValue(QStringLiteral("search/xunlei"), settings.xunleiHost);
        file.setValue(QStringLiteral("browser/home_page"), settings.homePage);
        file.setValue(QStringLiteral("browser/search_page"), settings.searchPage);
        file.setValue(QStringLiteral("favorites/folder"), settings.favoritesFolder);
        expected = everyValue(file);
        file.sync();
        if (file.status() != QSettings::NoError) {
            return {false, QStringLiteral("cannot write %1").arg(copy)};
        }
    }
    QFile edited(copy);
    if (!edited.open(QIODevice::ReadOnly)) {
        return {false, edited.errorString()};
    }
    const QByteArray bytes = edited.readAll();
    // A name QSettings has never seen: it reads the bytes afresh instead of answering from its cache.
    const QString check = scratch.filePath(QStringLiteral("check.conf"));
    if (const platform::FileWriteResult written = platform::writeFileAtomically(check, bytes); !written) {
        return written;
    }
    if (QSettings readBack(check, QSettings::IniFormat);
        readBack.status() != QSettings::NoError || everyValue(readBack) != expected) {
        return {false, QStringLiteral("write: the settings were cut short on their way to %1").arg(target)};
    }
    // The passwords may be in the file: it stays the owner's alone when new.
    return platform::writeFileAtomically(target, bytes, platform::FileAccess::OwnerOnlyWhenNew);
}

}  // namespace qg::tools
