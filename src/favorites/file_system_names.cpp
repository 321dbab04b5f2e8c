/*
 * Converts between QString and std::filesystem::path: on Windows through wide strings, elsewhere
 * through the name's raw bytes, which are decoded as UTF-8 or else GBK.
 */
#include "favorites/file_system_names.h"

#include <QFile>
#include <QStringDecoder>

#include "common/gbk_text.h"

namespace qg::favorites {

std::filesystem::path toFileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromFileSystemName(const std::filesystem::path& name) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(name.wstring());
#else
    const std::string& bytes = name.native();
    return decodeUtf8OrGbk(QByteArray(bytes.data(), qsizetype(bytes.size())));
#endif
}

QString decodeUtf8OrGbk(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Only input that is entirely valid UTF-8 is kept as UTF-8; a single bad byte sends the whole
    // input to GBK. A leading byte-order mark decodes to U+FEFF and is dropped.
    if (!utf8.hasError()) {
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    }
    return text::fromGbk(bytes);
}

}  // namespace qg::favorites
