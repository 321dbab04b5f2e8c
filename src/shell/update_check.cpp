#include "shell/update_check.h"

#include "common/gbk_text.h"

namespace qg::shell {

bool isUpdateCheckDay(const QDate& today) {
    return today.isValid() && today.dayOfWeek() == Qt::Saturday;
}

bool announcesUpdate(const QByteArray& body) {
    return text::fromGbk(body) == QStringLiteral("更新");
}

}  // namespace qg::shell
