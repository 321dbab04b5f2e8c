#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "scanner/host_pacer.h"
#include "scanner/http_fetch.h"
#include "scanner/name_list_text.h"
#include "scanner/rdap_bootstrap.h"
#include "scanner/scan_control.h"

class RegexWrapper;

// The scan: the queries of every name of the list, each answer becomes a result row. It runs as an
// asynchronous loop on the caller's event loop, with one or several requests under way at once, and never
// waits inside a call. Rows come in the list's order whatever order the answers arrive in.
namespace qg::scanner {

// How a name is asked: the registrar's query page (one request carrying every ticked top-level domain),
// or the registries' RDAP servers (one request per top-level domain).
enum class QueryMethod { Page, Rdap };

// What the scan works on, taken once when it starts: editing the list or ticking boxes during a scan does
// not change it.
struct ScanInput {
    QString registrarHost;   // host with an optional ":port"
    QStringList tickedTlds;  // captions of the ticked top-level-domain boxes, in slot order
    NameListText names;
    QueryMethod method = QueryMethod::Page;
    int parallel = 1;   // requests under way at once, 1 to 16
    int perSecond = 0;  // most requests a second to one host; 0 for no limit
    RdapBootstrap rdap{};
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

struct QueryJob;

class ScanLoop : public QObject {
    Q_OBJECT
public:
    // The control and the fetcher outlive the loop; the loop is the fetcher's only user. Requests beyond
    // the first at once go through fetchers of the loop's own, set up like that one.
    ScanLoop(ScanControl& control, HttpFetcher& fetcher, QObject* parent = nullptr);
    ~ScanLoop() override;

    // "开始": begins a scan at the control's resume index, or, while one runs, only sets the state (see
    // ScanControl::start). True when a scan began.
    bool start(const ScanInput& input);
    bool isRunning() const { return control_.isRunning(); }
    // Ends the scan at once (the program is closing): the requests under way are given up and the next
    // scan resumes at the first line whose rows were not given.
    void interrupt();

    // "暂停", "停止" or "开始" was pressed: a pause or stop takes effect at once when no request is under
    // way (the scan may be waiting for a host's turn).
    void stateChanged();

    // The last line asked about, and the number of lines of the running or last scan.
    int currentLine() const { return lastAsked_; }
    int lineCount() const;
    // Requests under way now.
    int requestsUnderWay() const;
    // Connections opened so far by every request slot of the loop.
    int connectionsOpened() const;

signals:
    // The first request for this line has gone out.
    void asking(int line, int lineCount);
    void rowsFound(const QList<qg::scanner::ScanRow>& rows);
    // Every line up to this one has been answered and its rows given (through rowsFound, before this).
    void answeredUpTo(int line);
    // A host answered "too many requests": it is not asked for this many milliseconds.
    void backingOff(const QString& host, qint64 waitMs);
    // The scan has ended; the control is no longer running.
    void ended(qg::scanner::ScanEnd how);

private:
    // The rows of a line asked about, part by part, until all have come.
    struct LineState {
        QString name;
        std::vector<QList<ScanRow>> parts;
        std::vector<bool> done;
        int left = 0;
    };
    struct Slot {
        HttpFetcher* fetcher;
        std::unique_ptr<QueryJob> job;  // the request under way, if any
    };

    void pump();
    bool takeNextLine();
    void send(Slot& slot, QueryJob job);
    void onFetched(int slot, const FetchResult& result);
    void store(const QueryJob& job, QList<ScanRow> rows);
    void flush();
    void maybeEnd();
    void end(ScanEnd how);
    int firstUnanswered() const;

    ScanControl& control_;
    std::vector<Slot> slots_;
    ScanInput input_;
    QString tlds_;
    std::unique_ptr<RegexWrapper> answers_;
    std::deque<QueryJob> waiting_;    // made, not yet sent; in the list's order
    std::map<int, LineState> lines_;  // lines asked whose rows have not all been given
    int nextLine_ = 1;
    int lastAsked_ = 0;
    bool leaving_ = false;  // paused or stopped: no more requests, the ones under way end
    bool interrupting_ = false;
    HostPacer pacer_;
    QTimer paceTimer_;
    QElapsedTimer clock_;
};

}  // namespace qg::scanner
