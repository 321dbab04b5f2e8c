/*
 * Keeps a record of a running scan that survives a crash, in three files of one folder. begin or
 * resume opens a record, and addRows and answeredUpTo collect progress in memory. commit writes
 * that progress: the rows are appended and synced first, and then the state is replaced. The
 * state's row_bytes says how many bytes of the rows file belong to the record, and read trusts
 * only those bytes. discard removes the files and ends the record.
 */
#include "scanner/scan_journal.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <utility>

namespace qg::scanner {

namespace {

const char kNamesFile[] = "scan-names.txt";
const char kRowsFile[] = "scan-rows.txt";
const char kStateFile[] = "scan-state.txt";

// A cell of a rows line: tabs, line breaks and backslashes escaped, so that every row is one line.
QByteArray escaped(const QString& text) {
    // Works on UTF-8 bytes. The bytes of multi-byte characters are all 0x80 or above, so they
    // never match the four escaped ASCII bytes and pass through unchanged.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray& cell) {
    QByteArray out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        // A backslash escapes the next byte: t, n and r become control characters and any other
        // byte stands for itself, so "\\\\" gives one backslash. A lone backslash at the end is
        // kept.
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            const char next = cell[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += cell[i];
        }
    }
    return QString::fromUtf8(out);
}

QByteArray stateText(int answered, int lineCount, qint64 rowBytes, QueryMethod method,
                     const QStringList& tlds) {
    // Writes one key=value per line, e.g.
    // "answered=12\nlines=40\nrow_bytes=310\nmethod=rdap\ntlds=com,net\n", which read parses back
    // by key.
    return "answered=" + QByteArray::number(answered) + "\nlines=" + QByteArray::number(lineCount) +
           "\nrow_bytes=" + QByteArray::number(rowBytes) +
           "\nmethod=" + (method == QueryMethod::Rdap ? "rdap" : "page") +
           "\ntlds=" + tlds.join(u',').toUtf8() + "\n";
}

// Appends bytes to the file and syncs it; false when any of it did not reach the disk.
bool appendSynced(const QString& path, const QByteArray& bytes) {
    // The file is created with permission 0600 when absent, and O_APPEND puts every write at the
    // current end.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        // A write cut short by a signal before any byte is retried.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes also counts as a failure, so the loop cannot spin without
        // progress.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += n;
    }
    // Both the data sync and the close must succeed for the append to count.
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

ScanJournal::ScanJournal(QString folder) : folder_(std::move(folder)) {}

platform::FileWriteResult ScanJournal::begin(const QString& namesText, const QStringList& tlds,
                                             QueryMethod method, int lineCount) {
    // Any earlier record is removed first, so a state from a previous scan never counts rows of
    // this one.
    discard();
    if (!QDir().mkpath(folder_)) {
        return {false, QStringLiteral("无法建立文件夹 %1").arg(folder_)};
    }
    const QDir folder(folder_);
    // The list is on disk before any state of this scan exists.
    if (platform::FileWriteResult names = platform::writeFileAtomically(
            folder.filePath(QLatin1String(kNamesFile)), namesText.toUtf8(), platform::FileAccess::OwnerOnly);
        !names) {
        return names;
    }
    namesText_ = namesText;
    method_ = method;
    tlds_ = tlds;
    lineCount_ = lineCount;
    answered_ = 0;
    rowBytes_ = 0;
    pendingRows_.clear();
    active_ = true;
    dirty_ = true;
    // With no rows and row_bytes at 0, this commit removes any rows file and writes the first
    // state.
    return commit();
}

platform::FileWriteResult ScanJournal::resume(const SavedScan& saved) {
    namesText_ = saved.namesText;
    method_ = saved.method;
    tlds_ = saved.tlds;
    lineCount_ = saved.lineCount;
    answered_ = saved.answeredUpTo;
    pendingRows_.clear();
    // The rows file as the state counts it: rows written after the last state are dropped.
    QByteArray rows;
    // Rewrites the rows file from the rows read returned, in the addRows line format. Its size
    // then equals rowBytes_, so appended rows follow directly.
    for (const ScanRow& row : saved.rows) {
        rows += QByteArray::number(row.line) + '\t' + escaped(row.domain) + '\t' + escaped(row.answer) +
                '\t' + escaped(row.note) + '\n';
    }
    const QString rowsPath = QDir(folder_).filePath(QLatin1String(kRowsFile));
    if (platform::FileWriteResult written =
            platform::writeFileAtomically(rowsPath, rows, platform::FileAccess::OwnerOnly);
        !written) {
        return written;
    }
    rowBytes_ = rows.size();
    active_ = true;
    dirty_ = true;
    return commit();
}

platform::FileWriteResult ScanJournal::follow(const QString& namesText, const QStringList& tlds,
                                              QueryMethod method, int lineCount) {
    if (!active_) {
        return {true, {}};
    }
    if (namesText == namesText_ && tlds == tlds_ && method == method_ && lineCount == lineCount_) {
        return {true, {}};
    }
    // The list first, then the state that counts its lines: the rows so far stay where they are.
    if (platform::FileWriteResult names =
            platform::writeFileAtomically(QDir(folder_).filePath(QLatin1String(kNamesFile)),
                                          namesText.toUtf8(), platform::FileAccess::OwnerOnly);
        !names) {
        return names;
    }
    // answered_ and rowBytes_ stay as they are, so the rows and progress so far keep their count
    // under the new list.
    namesText_ = namesText;
    tlds_ = tlds;
    method_ = method;
    lineCount_ = lineCount;
    dirty_ = true;
    return commit();
}

void ScanJournal::addRows(const QList<ScanRow>& rows) {
    if (!active_) {
        return;
    }
    for (const ScanRow& row : rows) {
        // Each row becomes one line "line\tdomain\tanswer\tnote\n", which read splits back into
        // four cells.
        pendingRows_ += QByteArray::number(row.line) + '\t' + escaped(row.domain) + '\t' +
                        escaped(row.answer) + '\t' + escaped(row.note) + '\n';
    }
}

void ScanJournal::answeredUpTo(int line) {
    // The mark only moves forward: a smaller or equal line changes nothing and leaves dirty_ as it
    // was.
    if (active_ && line > answered_) {
        answered_ = line;
        dirty_ = true;
    }
}

platform::FileWriteResult ScanJournal::commit() {
    if (!active_ || !dirty_) {
        return {true, {}};
    }
    const QDir folder(folder_);
    // When the record has no rows it keeps no rows file, so rows appended later start at the first
    // byte, where row_bytes counts from.
    if (rowBytes_ == 0 && pendingRows_.isEmpty()) {
        QFile::remove(folder.filePath(QLatin1String(kRowsFile)));
    }
    // Only whole lines of rows are counted: rows of a line not yet answered wait with it.
    if (!pendingRows_.isEmpty()) {
        if (!appendSynced(folder.filePath(QLatin1String(kRowsFile)), pendingRows_)) {
            return {false, QStringLiteral("无法写入 %1").arg(folder.filePath(QLatin1String(kRowsFile)))};
        }
        // rowBytes_ grows only after the append is synced, so the state written next never counts
        // bytes whose append failed.
        rowBytes_ += pendingRows_.size();
        pendingRows_.clear();
    }
    platform::FileWriteResult state = platform::writeFileAtomically(
        folder.filePath(QLatin1String(kStateFile)),
        stateText(answered_, lineCount_, rowBytes_, method_, tlds_), platform::FileAccess::OwnerOnly);
    // A failed state leaves the record dirty, so the next commit writes the state again with the
    // rows already on disk.
    dirty_ = !state;
    return state;
}

void ScanJournal::discard() {
    const QDir folder(folder_);
    // The state first: without it the other two are no record.
    for (const char* name : {kStateFile, kRowsFile, kNamesFile}) {
        QFile::remove(folder.filePath(QLatin1String(name)));
    }
    active_ = false;
    dirty_ = false;
    pendingRows_.clear();
    rowBytes_ = 0;
}

std::optional<SavedScan> ScanJournal::read(const QString& folderPath) {
    const QDir folder(folderPath);
    QFile state(folder.filePath(QLatin1String(kStateFile)));
    QFile names(folder.filePath(QLatin1String(kNamesFile)));
    // Both the state and the list must open. A missing rows file matters only when the state
    // counts rows.
    if (!state.open(QIODevice::ReadOnly) || !names.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    SavedScan saved;
    // -1 marks row_bytes as absent or unreadable, which rejects the record below.
    qint64 rowBytes = -1;
    bool answeredOk = false;
    bool linesOk = false;
    for (const QByteArray& line : state.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Lines without '=' or starting with it, such as the empty piece after the last newline,
        // are skipped.
        if (equals <= 0) {
            continue;
        }
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "answered") {
            saved.answeredUpTo = value.toInt(&answeredOk);
        } else if (key == "lines") {
            saved.lineCount = value.toInt(&linesOk);
        } else if (key == "row_bytes") {
            bool ok = false;
            rowBytes = value.toLongLong(&ok);
            rowBytes = ok ? rowBytes : -1;
        } else if (key == "method") {
            // Any method value other than "rdap" reads as the page method.
            saved.method = value == "rdap" ? QueryMethod::Rdap : QueryMethod::Page;
        } else if (key == "tlds") {
            saved.tlds = QString::fromUtf8(value).split(u',', Qt::SkipEmptyParts);
        }
    }
    if (!answeredOk || !linesOk || rowBytes < 0 || saved.answeredUpTo < 0 || saved.lineCount < 0) {
        return std::nullopt;
    }
    saved.namesText = QString::fromUtf8(names.readAll());
    QFile rows(folder.filePath(QLatin1String(kRowsFile)));
    if (rowBytes > 0) {
        if (!rows.open(QIODevice::ReadOnly) || rows.size() < rowBytes) {
            return std::nullopt;  // rows the state counts are missing: the record is not whole
        }
        // Only the first rowBytes bytes are read, so rows appended after the last state are
        // dropped. A line that does not split into exactly four cells is skipped, and this
        // includes the empty piece after the final newline.
        for (const QByteArray& line : rows.read(rowBytes).split('\n')) {
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() != 4) {
                continue;
            }
            saved.rows.append(
                {cells[0].toInt(), unescaped(cells[1]), unescaped(cells[2]), unescaped(cells[3])});
        }
    }
    return saved;
}

}  // namespace qg::scanner
