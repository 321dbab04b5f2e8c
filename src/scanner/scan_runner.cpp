#include "scanner/scan_runner.h"

#include "common/regex_wrapper.h"
#include "scanner/query_url.h"

namespace qg::scanner {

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
        // Bytes that are not UTF-8 become U+FFFD.
        const int matches = answers.Execute(QString::fromUtf8(*body));
        for (int match = 1; match <= matches; ++match) {
            addRow({number, answers.SubMatchValue(match, 1), answers.SubMatchValue(match, 2)});
        }
    }
}

}  // namespace qg::scanner
