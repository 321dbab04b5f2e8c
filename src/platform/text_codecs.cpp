#include "platform/text_codecs.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "common/gbk_text.h"
#include "platform/dialogs.h"

namespace qg::platform {

bool codecAvailable(const char* name) {
    return QStringEncoder(name).isValid() && QStringDecoder(name).isValid();
}

bool gbkTextAvailable() {
    // 中文 is two bytes a character in GBK; U+20000 exists only in GB18030, as four bytes.
    const QString probe = QString::fromUtf8("中文\xF0\xA0\x80\x80");
    const QByteArray expected("\xD6\xD0\xCE\xC4\x95\x32\x82\x36");
    return codecAvailable("GB18030") && text::toGbk(probe) == expected && text::fromGbk(expected) == probe;
}

QString missingCodecsMessage() {
    return QStringLiteral(
        "此电脑上的 Qt 缺少 GBK/GB18030 文字编码（需要带 ICU 的 Qt），程序无法正确读写文件，不能运行。\n\n"
        "The Qt on this computer lacks the GBK/GB18030 text codecs (Qt must be built with ICU); the program "
        "cannot read or write its files and will not start.");
}

bool confirmGbkTextAvailable(Dialogs& dialogs, bool available) {
    if (available) {
        return true;
    }
    showMessage(dialogs, nullptr, missingCodecsMessage(), {}, MessageButtons::Ok, MessageIcon::Critical);
    return false;
}

}  // namespace qg::platform
