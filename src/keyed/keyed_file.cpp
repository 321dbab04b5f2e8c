#include "keyed/keyed_file.h"

#include "common/gbk_text.h"
#include "keyed/keyed_text.h"
#include "keyed/sealed_file.h"

namespace qg::keyed {

QString KeyedFile::readValue(const QString& path, const QString& password, const QString& section,
                             const QString& key, const QString& defaultText) {
    const SealedFileContent content = readSealedFile(path, password);
    if (content.state != SealedFileState::Opened) {
        return defaultText;
    }
    return findValueInText(content.plainText, section, key).value_or(defaultText);
}

bool KeyedFile::writeValue(const QString& path, const QString& password, const QString& section,
                           const QString& key, const QString& value) {
    if (text::trimSpaces(path).isEmpty() || !isWritableEntry(section, key, value)) {
        return false;
    }
    SealedFileContent content = readSealedFile(path, password);
    if (content.state == SealedFileState::Unreadable) {
        return false;
    }
    // A missing file starts as the empty text and is created by the write.
    if (!writeValueInText(content.plainText, section, key, value)) {
        return false;
    }
    return writeSealedFile(path, password, content.plainText);
}

bool KeyedFile::deleteKey(const QString& path, const QString& password, const QString& section,
                          const QString& key) {
    // A missing file has no entry to remove and is not created: an empty file would read just like a
    // missing one.
    SealedFileContent content = readSealedFile(path, password);
    if (content.state != SealedFileState::Opened) {
        return false;
    }
    if (!deleteKeyInText(content.plainText, section, key)) {
        return false;
    }
    return writeSealedFile(path, password, content.plainText);
}

QStringList KeyedFile::listKeys(const QString& path, const QString& password, const QString& section) {
    const SealedFileContent content = readSealedFile(path, password);
    if (content.state != SealedFileState::Opened) {
        return {};
    }
    return listKeysInText(content.plainText, section);
}

}  // namespace qg::keyed
