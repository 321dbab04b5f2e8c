/*
 * Counts and builds every name over a character set for given lengths. The count is exact up to
 * saturation and costs no memory, so a caller can compare it with kNameGenerationCap before
 * generating anything. generateNames uses countNames per length to reserve its text, then turns an
 * odometer of wheel indices over the set for each length.
 */
#include "scanner/name_generator.h"

#include <limits>
#include <vector>

namespace qg::scanner {

QString characterSet(const QStringList& tickedCharacterCaptions) {
    return tickedCharacterCaptions.join(QString());
}

qint64 countNames(qsizetype characterSetSize, const QList<int>& lengths) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 total = 0;
    for (const int length : lengths) {
        // A length of zero or less adds no names. For example, n = 3 with lengths {1, 2} counts 3
        // + 9 = 12.
        qint64 power = length > 0 ? 1 : 0;
        for (int i = 0; i < length; ++i) {
            // The check comes before the multiplication, so the product cannot overflow. A
            // character set of size 0 gives 0 for any positive length.
            if (characterSetSize != 0 && power > kMax / characterSetSize) {
                return kMax;
            }
            power *= characterSetSize;
        }
        if (power > kMax - total) {
            return kMax;
        }
        total += power;
    }
    return total;
}

QString generateNames(const QString& characterSet, const QList<int>& lengths) {
    const qsizetype n = characterSet.size();
    if (n == 0) {
        // The odometer never finishes on an empty wheel: there is nothing to generate.
        return {};
    }
    qsizetype units = 0;
    for (const int length : lengths) {
        // Each name takes its length plus two units for "\r\n"; lengths of zero or less contribute
        // 0.
        units += countNames(n, {length}) * (length + 2);
    }
    QString text;
    text.reserve(units);
    for (const int length : lengths) {
        if (length <= 0) {
            continue;
        }
        // wheels[k] is the 0-based position of the character at place k; the last wheel turns fastest.
        std::vector<qsizetype> wheels(length, 0);
        QString name(length, characterSet.at(0));
        for (;;) {
            text += name;
            text += QLatin1String("\r\n");
            int k = length - 1;
            // Trace with "ab" and length 2: after "ab" the last wheel reaches 2, resets to 'a',
            // and the first wheel moves to 1, giving "ba". After "bb" every wheel wraps, k falls
            // below 0 and this length ends.
            while (k >= 0 && ++wheels[k] == n) {
                wheels[k] = 0;
                name[k] = characterSet.at(0);
                --k;
            }
            if (k < 0) {
                break;
            }
            name[k] = characterSet.at(wheels[k]);
        }
    }
    return text;
}

}  // namespace qg::scanner
