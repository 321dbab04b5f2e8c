/*
 * Turns address-bar words into a search URL. The engine index picks a host from SearchHosts and a
 * query prefix from the fixed table, and the words follow as GBK bytes with the bytes a URL cannot
 * carry percent-encoded.
 */
#include "shell/search_address.h"

#include "common/gbk_text.h"

namespace qg::shell {

const QList<SearchEngineRow>& searchEngineTable() {
    static const QList<SearchEngineRow> table{
        {QStringLiteral("百度"), "/s?cl=3&wd="},
        {QStringLiteral("GOOGLE"), "/search?complete=1&hl=zh-CN&btnG=Google+%E6%90%9C%E7%B4%A2&meta=&q="},
        {QStringLiteral("迅雷"), "/search?suffix=&restype=-1&id=2&search="},
    };
    return table;
}

bool opensAsAddress(const QString& text) {
    return text.contains(u'.');
}

QByteArray searchWordsForUrl(const QString& words) {
    static const QByteArray unsafe = "\"<>\\^`{|}";
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    // Bytes are checked one at a time: a space becomes %20, "{" becomes %7B, and ASCII letters
    // stay as typed.
    for (const char byte : text::toGbk(words)) {
        const auto value = static_cast<unsigned char>(byte);
        if (value <= 0x20 || value >= 0x7F || unsafe.contains(byte)) {
            encoded += '%';
            encoded += hex[value >> 4];
            encoded += hex[value & 0x0F];
        } else {
            encoded += byte;
        }
    }
    return encoded;
}

QString searchAddress(int engineIndex, const SearchHosts& hosts, const QString& words) {
    const QList<SearchEngineRow>& table = searchEngineTable();
    if (engineIndex < 0 || engineIndex >= table.size()) {
        return {};
    }
    // After the range check, 0 and 1 take the Baidu and Google hosts and every other index takes
    // the Xunlei host, matching the table's order.
    const QString& host = engineIndex == 0 ? hosts.baidu : engineIndex == 1 ? hosts.google : hosts.xunlei;
    return QStringLiteral("http://") + host + QString::fromLatin1(table.at(engineIndex).queryPrefix) +
           QString::fromLatin1(searchWordsForUrl(words));
}

}  // namespace qg::shell
