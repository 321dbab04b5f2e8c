/*
 * Counts blocked pop-ups per page pointer; a page's first block inserts the entry and returns 1.
 */
#include "shell/popup_tally.h"

namespace qg::shell {

int PopupTally::block(const void* page) {
    return ++counts_[page];
}

QString PopupTally::statusText(int count) {
    return QStringLiteral("已阻止此网页的 %1 个弹出窗口").arg(count);
}

}  // namespace qg::shell
