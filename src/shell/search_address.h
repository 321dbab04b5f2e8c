#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The address bar's decisions: what Enter opens, and the search addresses of the three engines.
namespace qg::shell {

struct SearchEngineRow {
    QString itemText;        // the item of the engine list
    QByteArray queryPrefix;  // path and query on the engine's host; the words follow directly
};

// In item order: "百度", "GOOGLE", "迅雷".
const QList<SearchEngineRow>& searchEngineTable();

struct SearchHosts {
    QString baidu;
    QString google;
    QString xunlei;
};

// Text with a "." anywhere is opened as typed; other text is searched.
bool opensAsAddress(const QString& text);

// The GBK bytes of the words as they go into a URL: left as typed, except the bytes a URL cannot carry
// (controls, space, bytes above 0x7E and " < > \ ^ ` { | }), which are percent-encoded.
QByteArray searchWordsForUrl(const QString& words);

// "http://" + host of the engine + its prefix + the words. Empty for an index outside the table (no engine
// selected).
QString searchAddress(int engineIndex, const SearchHosts& hosts, const QString& words);

}  // namespace qg::shell
