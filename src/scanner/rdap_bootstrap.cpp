/*
 * Maps lower-case top-level-domain labels to https base addresses read from a bootstrap JSON
 * document, then answers lookups by trying ever shorter label suffixes. load reads the named file
 * or the bundled resource and hands its bytes to parse. builtIn calls load with an empty path and
 * falls back to an empty map. rdapDomainUrl takes a base from serverFor and appends the domain
 * path.
 */
#include "scanner/rdap_bootstrap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace qg::scanner {

RdapBootstrap RdapBootstrap::builtIn() {
    QString error;
    std::optional<RdapBootstrap> bootstrap = load({}, &error);
    // When the bundled copy fails to load, the result is an empty map, so every serverFor call
    // then returns empty.
    return bootstrap ? *bootstrap : RdapBootstrap{};
}

std::optional<RdapBootstrap> RdapBootstrap::parse(const QByteArray& json, QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("不是 JSON：%1").arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonValue services = document.object().value(QLatin1String("services"));
    if (!services.isArray()) {
        *error = QStringLiteral("没有 services 列表");
        return std::nullopt;
    }
    RdapBootstrap bootstrap;
    for (const QJsonValue& service : services.toArray()) {
        // Element 0 of a pair is the label list and element 1 the address list. A malformed entry
        // yields empty arrays, finds no https address and is skipped.
        const QJsonArray pair = service.toArray();
        const QJsonArray tlds = pair.at(0).toArray();
        // The first https address of the entry: certificates are checked, plain http is not taken.
        QString base;
        for (const QJsonValue& url : pair.at(1).toArray()) {
            const QString text = url.toString().trimmed();
            if (text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
                // A trailing slash is added so that appending "domain/" later always forms a valid
                // path.
                base = text.endsWith(u'/') ? text : text + u'/';
                break;
            }
        }
        if (base.isEmpty()) {
            continue;
        }
        for (const QJsonValue& tld : tlds) {
            const QString label = tld.toString().trimmed().toLower();
            // The first entry for a label wins, and later duplicates are ignored.
            if (!label.isEmpty() && !bootstrap.servers_.contains(label)) {
                bootstrap.servers_.insert(label, base);
            }
        }
    }
    return bootstrap;
}

std::optional<RdapBootstrap> RdapBootstrap::load(const QString& path, QString* error) {
    QFile file(path.isEmpty() ? QStringLiteral(":/scanner/rdap_dns.json") : path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    std::optional<RdapBootstrap> bootstrap = parse(file.readAll(), error);
    // Only a named file's path is prepended, since the built-in resource needs no location in the
    // message.
    if (!bootstrap && !path.isEmpty()) {
        *error = path + QStringLiteral("：") + *error;
    }
    return bootstrap;
}

QString RdapBootstrap::serverFor(const QString& tld) const {
    const QByteArray ace = QUrl::toAce(tld);
    // toAce gives the ASCII form of an internationalised label; when it yields nothing, the label
    // is only lower-cased.
    QString suffix = ace.isEmpty() ? tld.toLower() : QString::fromLatin1(ace).toLower();
    while (!suffix.isEmpty()) {
        if (const auto found = servers_.constFind(suffix); found != servers_.constEnd()) {
            return *found;
        }
        const qsizetype dot = suffix.indexOf(u'.');
        // "com.cn" tries "com.cn", then "cn"; with no dot left the suffix becomes empty and the
        // loop ends.
        suffix = dot < 0 ? QString() : suffix.mid(dot + 1);
    }
    return {};
}

QString rdapDomainUrl(const QString& base, const QString& name, const QString& tld) {
    const QString domain = name.trimmed() + u'.' + tld;
    // A ".." means an empty label, as when the name ends in a dot or the TLD starts with one.
    if (name.trimmed().isEmpty() || domain.contains(QLatin1String(".."))) {
        return {};
    }
    const QByteArray ace = QUrl::toAce(domain);
    // toAce gives nothing for a name IDNA refuses; a space, slash or other byte outside a host name would
    // change the request's path.
    for (const char c : ace) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '.' || c == '_';
        if (!allowed) {
            return {};
        }
    }
    if (ace.isEmpty()) {
        return {};
    }
    return base + QStringLiteral("domain/") + QString::fromLatin1(ace).toLower();
}

}  // namespace qg::scanner
