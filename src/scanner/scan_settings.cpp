/*
 * Reads and writes the scanner's query settings in an INI file in the program's configuration
 * folder. load turns each key into a field, falling back to a default when a key is missing and
 * bringing numbers into range. effectiveParallel turns an unset parallel count into the method's
 * own. save writes only its own keys into a scratch copy of the existing file. It then writes
 * those bytes to a second scratch file and compares the keys read back from it, and the real file
 * is written only after that check passes.
 */
#include "scanner/scan_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/app_paths.h"

namespace qg::scanner {

namespace {

// Most requests at once a scan may use: load clamps a stored count into 1..16 and
// effectiveParallel cuts any larger set count to this.
constexpr int kMostParallel = 16;

}  // namespace

int ScanSettings::effectiveParallel() const {
    // A set count above the cap is cut to it, so 20 gives 16; 0 or less means unset and picks the
    // method's own number, 4 for RDAP and 1 for the registrar page.
    if (parallel > 0) {
        return std::min(parallel, kMostParallel);
    }
    return method == QueryMethod::Rdap ? 4 : 1;
}

QString ScanSettings::path() {
    return platform::configFolder() + QStringLiteral("/domain-scanner.conf");
}

ScanSettings ScanSettings::load() {
    const QSettings file(path(), QSettings::IniFormat);
    ScanSettings settings;
    // Case and surrounding spaces are ignored; any other word, or a missing key, reads as the
    // page.
    settings.method =
        file.value(QStringLiteral("query/method")).toString().trimmed().toLower() == QLatin1String("rdap")
            ? QueryMethod::Rdap
            : QueryMethod::Page;
    bool ok = false;
    const int parallel = file.value(QStringLiteral("query/parallel")).toInt(&ok);
    // A missing or non-numeric value fails toInt and leaves the count unset (0); a number is
    // clamped, so 0 or -3 becomes 1 and 40 becomes 16.
    settings.parallel = ok ? std::clamp(parallel, 1, kMostParallel) : 0;
    // A missing key gives 0 and a negative number is raised to 0, both meaning no limit.
    settings.perSecond = std::max(file.value(QStringLiteral("query/per_second"), 0).toInt(), 0);
    settings.rdapBootstrap = file.value(QStringLiteral("rdap/bootstrap")).toString().trimmed();
    settings.rdapCaFile = file.value(QStringLiteral("rdap/ca_file")).toString().trimmed();
    return settings;
}

platform::FileWriteResult ScanSettings::save() const {
    const QString target = path();
    // The folder may not exist yet on the first save.
    if (!QDir().mkpath(platform::configFolder())) {
        return {false, QStringLiteral("无法建立文件夹 %1").arg(platform::configFolder())};
    }
    // QSettings edits a copy, so that keys it is not told about stay; the copy's bytes then replace the
    // file in one step, after they have been read back whole.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return {false, scratch.errorString()};
    }
    const QString copy = scratch.filePath(QStringLiteral("domain-scanner.conf"));
    // With no existing file the copy starts empty; otherwise the file's other keys are carried
    // into it.
    if (QFile::exists(target) && !QFile::copy(target, copy)) {
        return {false, QStringLiteral("无法读取 %1").arg(target)};
    }
    // The copy is readable and writable by its owner only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("query/method"),
         method == QueryMethod::Rdap ? QStringLiteral("rdap") : QStringLiteral("page")},
        {QStringLiteral("query/per_second"), perSecond},
        {QStringLiteral("rdap/bootstrap"), rdapBootstrap},
        {QStringLiteral("rdap/ca_file"), rdapCaFile},
    };
    {
        QSettings file(copy, QSettings::IniFormat);
        for (const auto& [key, value] : values) {
            file.setValue(key, value);
        }
        // An unset count is removed rather than written as 0, so the next load sees it as unset
        // and the method's own number applies again.
        if (parallel > 0) {
            file.setValue(QStringLiteral("query/parallel"), parallel);
        } else {
            file.remove(QStringLiteral("query/parallel"));
        }
        file.sync();
        // sync writes the copy to disk; its status is the only way a failed write shows here.
        if (file.status() != QSettings::NoError) {
            return {false, QStringLiteral("无法写入 %1").arg(target)};
        }
    }
    // The QSettings above went out of scope at the end of the block, so the copy on disk holds
    // every key before its bytes are read.
    QFile edited(copy);
    if (!edited.open(QIODevice::ReadOnly)) {
        return {false, edited.errorString()};
    }
    const QByteArray bytes = edited.readAll();
    edited.close();
    // The bytes go through the same atomic write into a scratch file first, so a write that loses
    // data shows up in the read-back before the real file is touched.
    const QString check = scratch.filePath(QStringLiteral("check.conf"));
    if (const platform::FileWriteResult written = platform::writeFileAtomically(check, bytes); !written) {
        return written;
    }
    const QSettings readBack(check, QSettings::IniFormat);
    for (const auto& [key, value] : values) {
        // Values compare as text: a perSecond of 5 is written and read back as "5".
        if (readBack.value(key).toString() != value.toString()) {
            return {false, QStringLiteral("写入 %1 时被截断").arg(target)};
        }
    }
    return platform::writeFileAtomically(target, bytes);
}

}  // namespace qg::scanner
