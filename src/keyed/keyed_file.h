#pragma once

#include <QString>
#include <QStringList>

namespace qg::keyed {

// Enciphered line files of section headers ("[name]") and entries ("key=|value"), lines ending in CR LF,
// text in GBK. Each operation opens, scans and closes the file; a file that cannot be deciphered with the
// password (wrong password, truncated, tampered with) counts as a file that cannot be opened.
class KeyedFile {
public:
    static QString readValue(const QString& path, const QString& password, const QString& section,
                             const QString& key, const QString& defaultText);
    static bool writeValue(const QString& path, const QString& password, const QString& section,
                           const QString& key, const QString& value);
    static bool deleteKey(const QString& path, const QString& password, const QString& section,
                          const QString& key);
    static QStringList listKeys(const QString& path, const QString& password, const QString& section);
};

}  // namespace qg::keyed
