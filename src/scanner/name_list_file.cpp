#include "scanner/name_list_file.h"

#include "common/gbk_text.h"
#include "platform/atomic_file.h"

namespace qg::scanner {

std::optional<QString> readNameListFile(const QString& path) {
    return text::readGbkFile(path);
}

bool writeNameListFile(const QString& path, const QString& text) {
    return bool(platform::writeFileAtomically(path, text::toGbk(text)));
}

}  // namespace qg::scanner
