#include "scanner/name_list_file.h"

#include <QFile>
#include <QSaveFile>

#include "common/gbk_text.h"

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
    QSaveFile file(path);
    // A file in a folder where no temporary file can be made is still written, in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = text::toGbk(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace qg::scanner
