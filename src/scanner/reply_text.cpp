#include "scanner/reply_text.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

namespace qg::scanner {

namespace {

// A meta tag that declares a charset sits in the head: the first few kilobytes are enough.
constexpr qsizetype kMetaSearchBytes = 4096;

QByteArray charsetIn(const QByteArray& contentType) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

}  // namespace

QByteArray declaredCharset(const QByteArray& body, const QByteArray& headText) {
    for (const QByteArray& line : headText.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-type", Qt::CaseInsensitive) == 0) {
            if (QByteArray charset = charsetIn(line.mid(colon + 1)); !charset.isEmpty()) {
                return charset;
            }
        }
    }
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString start = QString::fromLatin1(body.left(kMetaSearchBytes));
    for (QRegularExpressionMatchIterator it = meta.globalMatch(start); it.hasNext();) {
        if (QByteArray charset = charsetIn(it.next().captured(0).toLatin1()); !charset.isEmpty()) {
            return charset;
        }
    }
    return {};
}

QString replyText(const QByteArray& body, const QByteArray& headText) {
    if (body.isEmpty()) {
        return {};
    }
    const QByteArray charset = declaredCharset(body, headText);
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "x-gbk" ||
        charset == "cp936") {
        QStringDecoder gb18030("GB18030");
        if (gb18030.isValid()) {
            return gb18030.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

}  // namespace qg::scanner
