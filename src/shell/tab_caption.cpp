/*
 * Turns a page title into a tab caption by cutting it to GBK bytes and appending "...".
 */
#include "shell/tab_caption.h"

#include "common/gbk_text.h"

namespace qg::shell {

QString captionForTitle(const QString& title) {
    return text::cutToGbkBytes(title, kCaptionBytes) + QStringLiteral("...");
}

}  // namespace qg::shell
