#pragma once

#include <QByteArray>
#include <QString>

// The text of a registrar's reply, decoded in the character set it declares.
namespace qg::scanner {

// The charset that the reply declares: in the Content-Type header of headText (the status line and
// header lines), else in a <meta> tag near the start of the body; lower case, empty when none.
QByteArray declaredCharset(const QByteArray& body, const QByteArray& headText);

// The body as text: GBK, GB2312 and GB18030 decoded as GB18030 (which holds both), anything else as
// UTF-8. Bytes that form no character become U+FFFD.
QString replyText(const QByteArray& body, const QByteArray& headText);

}  // namespace qg::scanner
