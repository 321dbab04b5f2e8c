#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Candidate names from a character set and a set of lengths, in the odometer order the user relies on:
// shorter lengths first, and within one length lexicographic by position in the character set.
namespace qg::scanner {

// Above this many names one run of the generator refuses, instead of eating all memory.
inline constexpr qint64 kNameGenerationCap = 5'000'000;

// The character set: the captions of the ticked character boxes, concatenated in slot order.
QString characterSet(const QStringList& tickedCharacterCaptions);

// How many names the generator makes: the sum of n^L over the lengths (n = size of the character set).
// Counted before generating; saturates at the largest qint64 rather than overflowing.
qint64 countNames(qsizetype characterSetSize, const QList<int>& lengths);

// Every name of every length, in increasing length order, each followed by "\r\n", as one text.
// Lengths must be given in increasing order. An empty character set gives no names.
QString generateNames(const QString& characterSet, const QList<int>& lengths);

}  // namespace qg::scanner
