/*
 * Converts name-list file bytes to text and back. Reading takes the encoding from a leading
 * byte-order mark and otherwise falls back to GBK. Writing always produces GBK through an atomic
 * replace, so a file read with a mark is saved without one.
 */
#include "scanner/name_list_file.h"

#include <QStringDecoder>

#include "common/gbk_text.h"
#include "platform/atomic_file.h"

namespace qg::scanner {

QString nameListText(const QByteArray& bytes) {
    const struct {
        const char* mark;
        QStringDecoder::Encoding encoding;
    } marks[] = {
        {"\xEF\xBB\xBF", QStringDecoder::Utf8},
        {"\xFF\xFE", QStringDecoder::Utf16LE},
        {"\xFE\xFF", QStringDecoder::Utf16BE},
    };
    for (const auto& [mark, encoding] : marks) {
        if (bytes.startsWith(mark)) {
            QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
            // The decoder sees only the bytes after the mark, with qstrlen giving the mark's
            // length, so the mark never reaches the text.
            return decoder.decode(QByteArrayView(bytes).sliced(qstrlen(mark)));
        }
    }
    return text::fromGbk(bytes);
}

std::optional<QString> readNameListFile(const QString& path) {
    const std::optional<QByteArray> bytes = text::readFileBytes(path);
    return bytes ? std::optional<QString>(nameListText(*bytes)) : std::nullopt;
}

bool writeNameListFile(const QString& path, const QString& text) {
    return bool(platform::writeFileAtomically(path, text::toGbk(text)));
}

}  // namespace qg::scanner
