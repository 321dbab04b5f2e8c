#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include "scanner/http_fetch.h"
#include "scanner/name_list_text.h"
#include "scanner/scan_control.h"

class RegexWrapper;

// The scan: one query per name of the list, every answer cell of the reply becomes a result row. It runs
// as an asynchronous loop on the caller's event loop, one request at a time, and never waits inside a call.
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
    QString note;    // why a name has no answer (shown as the row's tooltip); empty for answers
};

// The answer of the one row a name gets when its reply could not be searched to the end (the search ran
// out of its budget): the row holds the name as written on its line, so the user sees that the name was
// not decided instead of a silent gap.
inline constexpr char16_t kUndecidedAnswer[] = u"无法判断";
// The answer of the one row a name gets when its request failed (time-out, refused, too large, unreadable)
// or its reply holds no answer (an error page, an empty page, a page without answer cells).
inline constexpr char16_t kFailedAnswer[] = u"查询失败";

// The rows of one name's reply text: one per answer cell that `answers` (compiled from kAnswerPattern)
// finds, or the one undecided row when the search gave up.
QList<ScanRow> answerRows(RegexWrapper& answers, int line, const QString& name, const QString& replyText);

// Why a reply that was read holds no answer: the HTTP status when it is no success, an empty body, or a
// page without answer cells.
QString noAnswerReason(const FetchResult& result);

// The rows of one name's finished request: its answer cells, or one failed row with the reason (the
// request failed, or its reply holds no answer cell).
QList<ScanRow> resultRows(RegexWrapper& answers, int line, const QString& name, const FetchResult& result);

// How a scan ended.
enum class ScanEnd { Completed, Paused, Stopped, Interrupted };

class ScanLoop : public QObject {
    Q_OBJECT
public:
    // The control and the fetcher outlive the loop; the loop is the fetcher's only user.
    ScanLoop(ScanControl& control, HttpFetcher& fetcher, QObject* parent = nullptr);
    ~ScanLoop() override;

    // "开始": begins a scan at the control's resume index, or, while one runs, only sets the state (see
    // ScanControl::start). True when a scan began.
    bool start(const ScanInput& input);
    bool isRunning() const { return control_.isRunning(); }
    // Ends the scan at once (the program is closing): the request under way is given up and the next scan
    // resumes at its line.
    void interrupt();

    // The line being asked about, and the number of lines of the running or last scan.
    int currentLine() const { return line_; }
    int lineCount() const;

signals:
    // A request for this line has gone out.
    void asking(int line, int lineCount);
    void rowsFound(const QList<qg::scanner::ScanRow>& rows);
    // The scan has ended; the control is no longer running.
    void ended(qg::scanner::ScanEnd how);

private:
    void askNext();
    void onFetched(const FetchResult& result);
    // Emits the rows of the reply onFetched kept for after the next request went out.
    void showAnswered();
    void end(ScanEnd how);

    ScanControl& control_;
    HttpFetcher& fetcher_;
    ScanInput input_;
    QString tlds_;
    std::unique_ptr<RegexWrapper> answers_;
    int line_ = 0;
    bool interrupting_ = false;
    std::optional<std::pair<int, FetchResult>> answered_;  // line and reply not yet shown as rows
};

}  // namespace qg::scanner
