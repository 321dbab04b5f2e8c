#include "common/gbk_text.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qg::text {

namespace {

// GB18030 is a superset of GBK that gives every Unicode character a byte form.
constexpr const char* kCodecName = "GB18030";

}  // namespace

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder(kCodecName);
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder(kCodecName);
    return decoder.decode(bytes);
}

qsizetype gbkLength(const QString& text) {
    return toGbk(text).size();
}

QString cutToGbkBytes(const QString& text, qsizetype maxBytes) {
    if (maxBytes <= 0) {
        return {};
    }
    // One encoder for the whole text (making one costs more than a character); stateless, so that a lone
    // surrogate is measured on its own and not carried into the next character.
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    // In the text a lone surrogate becomes the encoder's substitute. Encoded on its own a high one gives no
    // bytes (the encoder waits for its other half), so every lone one is measured as a low one.
    const QChar loneLowSurrogate(0xDC00);
    const qsizetype loneSurrogateBytes = QByteArray(encoder.encode(QStringView(&loneLowSurrogate, 1))).size();
    qsizetype used = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        const QChar unit = text.at(index);
        qsizetype units = 1;
        if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            units = 2;
        }
        // ASCII is one byte in every GBK form; only the rest needs the encoder.
        qsizetype bytes = 1;
        if (unit.isSurrogate() && units == 1) {
            bytes = loneSurrogateBytes;
        } else if (unit.unicode() >= 0x80) {
            bytes = QByteArray(encoder.encode(QStringView(text).mid(index, units))).size();
        }
        if (used + bytes > maxBytes) {
            break;
        }
        used += bytes;
        index += units;
    }
    return text.left(index);
}

QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString removeAllSpaces(const QString& text) {
    QString result = text;
    result.remove(u' ');
    return result;
}

bool equalsIgnoreCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsIgnoreCase(const QString& haystack, const QString& needle) {
    return haystack.contains(needle, Qt::CaseInsensitive);
}

std::optional<QByteArray> readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> readGbkFile(const QString& path) {
    const std::optional<QByteArray> bytes = readFileBytes(path);
    return bytes ? std::optional<QString>(fromGbk(*bytes)) : std::nullopt;
}

}  // namespace qg::text
