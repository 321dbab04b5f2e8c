#include "scanner/name_list_file.h"

#include <QFile>

#include "common/gbk_text.h"
#include "platform/atomic_file.h"

namespace qg::scanner {

std::optional<QString> readNameListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return text::fromGbk(bytes);
}

bool writeNameListFile(const QString& path, const QString& text) {
    return bool(platform::writeFileAtomically(path, text::toGbk(text)));
}

}  // namespace qg::scanner
