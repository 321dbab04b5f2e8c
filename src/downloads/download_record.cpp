/*
 * Turns the download list into a JSON object whose "downloads" array holds one object per
 * download, and reads it back. States are stored by name from a table indexed by the enum value.
 * Reading is lenient: bytes that are not such JSON give an empty list, missing fields take
 * defaults, and rows without a path or with an unknown state are dropped.
 */
#include "downloads/download_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qg::downloads {

namespace {

// Indexed by the enum's integer value, so this order must match Running, Completed, Cancelled,
// Failed.
const char* const kStateNames[] = {"running", "completed", "cancelled", "failed"};

QString stateName(RecordedDownload::State state) {
    return QString::fromLatin1(kStateNames[static_cast<int>(state)]);
}

bool stateFromName(const QString& name, RecordedDownload::State* state) {
    // 4 is the size of kStateNames; a new state needs both the enum and the table extended.
    for (int i = 0; i < 4; ++i) {
        if (name == QLatin1String(kStateNames[i])) {
            *state = static_cast<RecordedDownload::State>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

QByteArray writeDownloadRecord(const QList<RecordedDownload>& downloads) {
    QJsonArray rows;
    for (const RecordedDownload& download : downloads) {
        // received and total become JSON doubles, which hold byte counts exactly up to 2^53.
        rows.append(QJsonObject{
            {QStringLiteral("url"), download.url},
            {QStringLiteral("path"), download.path},
            {QStringLiteral("partial"), download.partialPath},
            {QStringLiteral("state"), stateName(download.state)},
            {QStringLiteral("reason"), download.reason},
            {QStringLiteral("received"), static_cast<double>(download.received)},
            {QStringLiteral("total"), static_cast<double>(download.total)},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("downloads"), rows}}).toJson();
}

QList<RecordedDownload> readDownloadRecord(const QByteArray& bytes) {
    QList<RecordedDownload> downloads;
    // Invalid bytes give a null document whose object is empty, so rows is empty and the result is
    // an empty list.
    const QJsonArray rows =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("downloads")).toArray();
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        RecordedDownload download;
        download.url = row.value(QStringLiteral("url")).toString();
        download.path = row.value(QStringLiteral("path")).toString();
        download.partialPath = row.value(QStringLiteral("partial")).toString();
        download.reason = row.value(QStringLiteral("reason")).toString();
        // A missing received reads as 0, and a missing total as -1, the struct's default.
        download.received = static_cast<qint64>(row.value(QStringLiteral("received")).toDouble());
        download.total = static_cast<qint64>(row.value(QStringLiteral("total")).toDouble(-1));
        // The state is parsed only here, after the other fields; a row that fails either check is
        // skipped rather than ending the read.
        if (download.path.isEmpty() ||
            !stateFromName(row.value(QStringLiteral("state")).toString(), &download.state)) {
            continue;
        }
        downloads.append(download);
    }
    return downloads;
}

}  // namespace qg::downloads
