/*
 * Reads the address out of a .url shortcut. At most one mebibyte of the file is read, decoded by
 * its byte-order mark or else as UTF-8 or GBK, and then scanned line by line for the URL key of
 * the InternetShortcut section.
 */
#include "favorites/shortcut_file.h"

#include <QStringDecoder>
#include <QStringView>
#include <fstream>

#include "favorites/file_system_names.h"

namespace qg::favorites {

namespace {

// Shortcut files are a few hundred bytes; a "shortcut" larger than this is not one and is not read whole.
constexpr std::streamsize kLargestShortcut = 1 << 20;

// Strips one pair of quotes only when both ends carry the same quote character; for example, "x'
// stays as it is.
QStringView withoutMatchingQuotes(QStringView value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

QString readIniValue(const QString& iniText, const QString& section, const QString& key) {
    bool inSection = false;
    for (QStringView line : QStringView(iniText).tokenize(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header with no closing bracket takes the rest of the line as its name. A header
            // naming another section turns matching off again, so only the requested section is
            // searched.
            const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines without '=' are skipped. Only the text before the first '=' is the key, so a value
        // may itself contain '='.
        if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0) {
            continue;
        }
        return withoutMatchingQuotes(line.mid(equals + 1).trimmed()).toString();
    }
    return QString();
}

QString decodeIniText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    }
    return decodeUtf8OrGbk(bytes);
}

QString readShortcutUrl(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) {
        return QString();
    }
    // tellg gives the file size because the stream was opened at its end. It is -1 on failure,
    // which the max below turns into an empty buffer.
    const std::streamsize size = std::min<std::streamsize>(stream.tellg(), kLargestShortcut);
    stream.seekg(0);
    QByteArray bytes(std::max<std::streamsize>(size, 0), Qt::Uninitialized);
    stream.read(bytes.data(), bytes.size());
    // gcount trims the buffer to the bytes actually read, in case the file was shorter than the
    // size taken above.
    bytes.resize(stream.gcount());
    return readIniValue(decodeIniText(bytes), QStringLiteral("InternetShortcut"), QStringLiteral("URL"));
}

}  // namespace qg::favorites
