#include "scanner/scan_runner.h"

#include "common/regex_wrapper.h"
#include "scanner/query_url.h"

namespace qg::scanner {

QList<ScanRow> answerRows(RegexWrapper& answers, int line, const QString& name, const QByteArray& body) {
    // Bytes that are not UTF-8 become U+FFFD.
    const int matches = answers.Execute(QString::fromUtf8(body));
    if (answers.LastSearchExhausted()) {
        return {{line, name, QString::fromUtf16(kUndecidedAnswer)}};
    }
    QList<ScanRow> rows;
    rows.reserve(matches);
    for (int match = 1; match <= matches; ++match) {
        rows.append({line, answers.SubMatchValue(match, 1), answers.SubMatchValue(match, 2)});
    }
    return rows;
}

void RunScan(int startIndex, const ScanInput& input, ScanControl& control, const QueryFetch& fetch,
             const RowSink& addRow) {
    const QString tlds = tldParameters(input.tickedTlds);
    RegexWrapper answers;
    answers.Create(QString::fromUtf16(kAnswerPattern));
    const qsizetype lineCount = input.names.lineCount();
    for (qsizetype line = std::max(startIndex, 1); line <= lineCount; ++line) {
        const int number = static_cast<int>(line);
        if (!control.mayAsk(number)) {
            return;
        }
        const QStringView name = input.names.line(line - 1);
        if (name.isEmpty()) {
            continue;
        }
        const std::optional<QByteArray> body = fetch(queryUrl(input.registrarHost, name.toString(), tlds));
        if (!body) {
            control.interruptAt(number);
            return;
        }
        for (const ScanRow& row : answerRows(answers, number, name.toString(), *body)) {
            addRow(row);
        }
    }
}

}  // namespace qg::scanner
