#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "scanner/name_list_text.h"
#include "scanner/scan_control.h"

class RegexWrapper;

// The scan: one query per name of the list, every answer cell of the reply becomes a result row.
namespace qg::scanner {

// What the scan works on, taken once when it starts: editing the list or ticking boxes during a scan does
// not change it.
struct ScanInput {
    QString registrarHost;   // host with an optional ":port"
    QStringList tickedTlds;  // captions of the ticked top-level-domain boxes, in slot order
    NameListText names;
};

struct ScanRow {
    int line = 0;    // 1-based line of the name in the list
    QString domain;  // sub-match 1 of the answer cell
    QString answer;  // sub-match 2: registered or not, as the registrar words it
};

// The answer of the one row a name gets when its reply could not be searched to the end (the search ran
// out of its budget): the row holds the name as written on its line, so the user sees that the name was
// not decided instead of a silent gap.
inline constexpr char16_t kUndecidedAnswer[] = u"无法判断";

// The rows of one name's reply: one per answer cell that `answers` (compiled from kAnswerPattern) finds,
// or the one undecided row when the search gave up.
QList<ScanRow> answerRows(RegexWrapper& answers, int line, const QString& name, const QByteArray& body);

// Fetches one query URL and returns the reply body (empty on failure), or nothing when the wait was
// interrupted because the program is closing.
using QueryFetch = std::function<std::optional<QByteArray>(const QString& url)>;
using RowSink = std::function<void(const ScanRow&)>;

// Asks about every line from startIndex (1-based) to the end, skipping empty lines. Before each line the
// control decides whether to go on (pause and stop take effect there). The control must have been started;
// RunScan leaves it running (the caller finishes it).
void RunScan(int startIndex, const ScanInput& input, ScanControl& control, const QueryFetch& fetch,
             const RowSink& addRow);

}  // namespace qg::scanner
