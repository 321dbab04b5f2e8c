// Time per keyed-file operation on a cookie set of 100 accounts: writeValue (open, edit, write anew) and
// readValue (open, scan), the latter both with the file's key kept from earlier in the run and with the key
// derived from the password afresh, which dominates the time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "keyed/derived_keys.h"
#include "keyed/keyed_file.h"
#include "keyed/sealed_file.h"
#include "platform/settings.h"

namespace {

using qg::keyed::KeyedFile;

struct Figures {
    double medianMs = 0;
    double worstMs = 0;
};

Figures summarize(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // Median (upper middle for an even count) and the slowest time; it needs at least one time,
    // and rounds is clamped to 1 or more.
    return {times[times.size() / 2], times.back()};
}

QString cookieOf(int account) {
    // The account number goes into both sid and uid, so each account's cookie text is different.
    return QStringLiteral("sid=%1a8f3c2e9d7b6a5f4e3d2c1b0a9f8e7d6;uid=%1;theme=dark;lang=zh-CN").arg(account);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("www.example.com.cok"));
    const QString password = qg::platform::defaultCookieSetPassword();
    // Fills the file with 100 entries before timing, so every timed write edits a file of that
    // size.
    for (int account = 0; account < 100; ++account) {
        if (!KeyedFile::writeValue(path, password, QStringLiteral("COK"),
                                   QStringLiteral("user%1").arg(account), cookieOf(account))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }

    std::vector<double> writeTimes;
    std::vector<double> readTimes;
    std::vector<double> coldReadTimes;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // 37 and 100 share no factor, so the first 100 rounds each pick a different account; round
        // 3 picks user11.
        const QString key = QStringLiteral("user%1").arg((round * 37) % 100);
        // The value is new each round, so every write changes the file and the reads can tell
        // whether it landed.
        const QString value = cookieOf(1000 + round);

        timer.start();
        const bool written = KeyedFile::writeValue(path, password, QStringLiteral("COK"), key, value);
        writeTimes.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        const QString read = KeyedFile::readValue(path, password, QStringLiteral("COK"), key, QString());
        readTimes.push_back(timer.nsecsElapsed() / 1e6);

        // Drops the kept keys, so the next read has to derive the key from the password again.
        qg::keyed::forgetDerivedKeys();
        timer.start();
        const QString coldRead = KeyedFile::readValue(path, password, QStringLiteral("COK"), key, QString());
        coldReadTimes.push_back(timer.nsecsElapsed() / 1e6);

        // Checked after all three timings, so the comparison adds nothing to any measured time.
        if (!written || read != value || coldRead != value) {
            std::fprintf(stderr, "round trip failed in round %d\n", round);
            return 1;
        }
    }

    const qg::keyed::KdfParameters kdf = qg::keyed::defaultKdfParameters();
    const Figures write = summarize(writeTimes);
    const Figures read = summarize(readTimes);
    const Figures coldRead = summarize(coldReadTimes);
    // The memory limit is shifted right by 20 bits to print it in MiB.
    std::printf("Argon2id: opslimit %u, memlimit %u MiB; file of 100 entries, %lld bytes; %d rounds\n",
                kdf.opsLimit, kdf.memLimitBytes >> 20, static_cast<long long>(QFileInfo(path).size()),
                rounds);
    std::printf("writeValue: median %.1f ms, worst %.1f ms per operation\n", write.medianMs, write.worstMs);
    std::printf("readValue:  median %.1f ms, worst %.1f ms per operation, key kept from earlier\n",
                read.medianMs, read.worstMs);
    std::printf("readValue:  median %.1f ms, worst %.1f ms per operation, key derived afresh\n",
                coldRead.medianMs, coldRead.worstMs);
    // The sum uses the read with the key kept, not the cold read.
    std::printf("round trip: median %.1f ms\n", write.medianMs + read.medianMs);
    return 0;
}
