/*
 * Pure helpers of the start-up version check: the Saturday test, an exact GBK text match on the
 * file, and the failure message.
 */
#include "shell/update_check.h"

#include "common/gbk_text.h"

namespace qg::shell {

bool isUpdateCheckDay(const QDate& today) {
    return today.isValid() && today.dayOfWeek() == Qt::Saturday;
}

bool announcesUpdate(const QByteArray& body) {
    return text::fromGbk(body) == QStringLiteral("更新");
}

QString updateCheckFailureText(int status) {
    // A status of 0 or below gives the unreachable-site text.
    if (status > 0) {
        return QStringLiteral("无法检查新版本：网站的回答是 HTTP %1。请稍后再试。").arg(status);
    }
    return QStringLiteral("无法检查新版本：连接不上网站。请检查网络后再试。");
}

}  // namespace qg::shell
