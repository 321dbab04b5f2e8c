#include "scanner/scan_runner.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

#include "common/regex_wrapper.h"
#include "scanner/http_fetch.h"
#include "scanner/query_url.h"
#include "scanner/reply_text.h"
#include "scanner/scan_jobs.h"

namespace qg::scanner {

QList<ScanRow> answerRows(RegexWrapper& answers, int line, const QString& name, const QString& replyText) {
    const int matches = answers.Execute(replyText);
    if (answers.LastSearchExhausted()) {
        return {{line, name, QString::fromUtf16(kUndecidedAnswer), {}}};
    }
    QList<ScanRow> rows;
    rows.reserve(matches);
    for (int match = 1; match <= matches; ++match) {
        rows.append({line, answers.SubMatchValue(match, 1), answers.SubMatchValue(match, 2), {}});
    }
    return rows;
}

QString noAnswerReason(const FetchResult& result) {
    // "HTTP/1.1 500 Internal Server Error": the status and its words.
    const QByteArray statusLine = result.headers.left(result.headers.indexOf('\r'));
    const QList<QByteArray> parts = statusLine.split(' ');
    const int status = parts.value(1).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        return QStringLiteral("服务器回复 HTTP %1")
            .arg(QString::fromLatin1(statusLine.mid(statusLine.indexOf(' ') + 1)).trimmed());
    }
    if (result.body.trimmed().isEmpty()) {
        return QStringLiteral("回复是空的");
    }
    return QStringLiteral("回复中没有查询结果");
}

QList<ScanRow> resultRows(RegexWrapper& answers, int line, const QString& name, const FetchResult& result) {
    if (!result.ok()) {
        return {{line, name, QString::fromUtf16(kFailedAnswer), result.reason}};
    }
    QList<ScanRow> rows = answerRows(answers, line, name, replyText(result.body, result.headers));
    if (rows.isEmpty()) {
        // Every name asked is accounted for: a reply without an answer is a failed query, not a gap.
        rows.append({line, name, QString::fromUtf16(kFailedAnswer), noAnswerReason(result)});
    }
    return rows;
}

namespace {

// A name the server keeps refusing with "too many requests" fails after this many tries.
constexpr int kMostTooManyRequests = 8;
// Lines asked ahead of the first one not yet answered: a slow name holds back the rows of the names after
// it, and only so many are kept waiting.
constexpr int kLinesAheadPerRequest = 8;

}  // namespace

ScanLoop::ScanLoop(ScanControl& control, HttpFetcher& fetcher, QObject* parent)
    : QObject(parent), control_(control) {
    slots_.push_back({&fetcher, nullptr});
    connect(&fetcher, &HttpFetcher::finished, this,
            [this](const FetchResult& result) { onFetched(0, result); });
    paceTimer_.setSingleShot(true);
    connect(&paceTimer_, &QTimer::timeout, this, [this] {
        pump();
        maybeEnd();
    });
}

ScanLoop::~ScanLoop() = default;

int ScanLoop::lineCount() const {
    return static_cast<int>(input_.names.lineCount());
}

int ScanLoop::requestsUnderWay() const {
    int busy = 0;
    for (const Slot& slot : slots_) {
        busy += slot.job ? 1 : 0;
    }
    return busy;
}

int ScanLoop::connectionsOpened() const {
    int opened = 0;
    for (const Slot& slot : slots_) {
        opened += slot.fetcher->connectionsOpened();
    }
    return opened;
}

bool ScanLoop::start(const ScanInput& input) {
    const int startIndex = control_.start();
    if (startIndex == 0) {
        return false;  // a scan runs: the state is set, it goes on
    }
    input_ = input;
    input_.parallel = std::clamp(input_.parallel, 1, 16);
    while (static_cast<int>(slots_.size()) < input_.parallel) {
        auto* fetcher = new HttpFetcher(this);
        const int index = static_cast<int>(slots_.size());
        connect(fetcher, &HttpFetcher::finished, this,
                [this, index](const FetchResult& result) { onFetched(index, result); });
        slots_.push_back({fetcher, nullptr});
    }
    for (Slot& slot : slots_) {
        if (slot.fetcher != slots_.front().fetcher) {
            slot.fetcher->copySettingsFrom(*slots_.front().fetcher);
        }
    }
    tlds_ = tldParameters(input_.tickedTlds);
    answers_ = std::make_unique<RegexWrapper>();
    answers_->Create(QString::fromUtf16(kAnswerPattern));
    nextLine_ = std::max(startIndex, 1);
    lastAsked_ = nextLine_;
    waiting_.clear();
    lines_.clear();
    leaving_ = false;
    interrupting_ = false;
    pacer_ = HostPacer(input_.perSecond);
    clock_.start();
    pump();
    maybeEnd();
    return true;
}

void ScanLoop::interrupt() {
    if (!control_.isRunning()) {
        return;
    }
    interrupting_ = true;
    paceTimer_.stop();
    for (Slot& slot : slots_) {
        if (slot.job) {
            slot.fetcher->abort();  // onFetched drops its answer
        }
    }
    maybeEnd();
}

// Sends waiting requests, and asks about further lines, while fewer than `parallel` are under way.
void ScanLoop::pump() {
    if (!control_.isRunning() || interrupting_) {
        return;
    }
    if (leaving_ && control_.state() == ScanState::Started) {
        leaving_ = false;  // "开始" pressed again before the requests under way had ended
    }
    if (control_.state() == ScanState::Paused || control_.state() == ScanState::Stopped) {
        leaving_ = true;  // read before every request, not only before every line
    }
    for (int slot = 0; slot < input_.parallel && !leaving_; ++slot) {
        if (slots_[slot].job) {
            continue;
        }
        if (waiting_.empty() && !takeNextLine()) {
            break;
        }
        if (waiting_.empty()) {
            --slot;  // the line needed no request: the slot is still free
            continue;
        }
        // The first waiting request whose host may be asked now.
        const qint64 now = clock_.elapsed();
        qint64 soonest = -1;
        auto ready = waiting_.begin();
        for (; ready != waiting_.end(); ++ready) {
            const qint64 wait = pacer_.waitMs(ready->host, now);
            if (wait == 0) {
                break;
            }
            soonest = soonest < 0 ? wait : std::min(soonest, wait);
        }
        if (ready == waiting_.end()) {
            if (!paceTimer_.isActive() || paceTimer_.remainingTime() > soonest) {
                paceTimer_.start(static_cast<int>(soonest));
            }
            break;
        }
        QueryJob job = std::move(*ready);
        waiting_.erase(ready);
        send(slots_[slot], std::move(job));
    }
}

// Makes the requests of the next line to ask about; false when there is none (the end of the list, a
// pause or stop, or enough lines waiting for their turn to be shown).
bool ScanLoop::takeNextLine() {
    const qsizetype count = input_.names.lineCount();
    if (static_cast<int>(lines_.size()) >= kLinesAheadPerRequest * input_.parallel) {
        return false;
    }
    for (; nextLine_ <= count; ++nextLine_) {
        if (!control_.mayAsk(nextLine_)) {
            leaving_ = true;
            return false;
        }
        const QStringView name = input_.names.line(nextLine_ - 1);
        if (name.isEmpty()) {
            continue;
        }
        const int line = nextLine_++;
        const QString nameText = name.toString();
        LineJobs jobs = input_.method == QueryMethod::Rdap
                            ? rdapJobs(line, nameText, input_.tickedTlds, input_.rdap)
                            : pageJobs(line, nameText, input_.registrarHost, tlds_);
        LineState& state = lines_[line];
        state.name = nameText;
        state.parts.resize(jobs.parts);
        state.done.resize(jobs.parts, false);
        state.left = jobs.parts;
        lastAsked_ = line;
        emit asking(line, static_cast<int>(count));
        for (auto& [part, rows] : jobs.knownRows) {
            store(QueryJob{line, part, {}, {}, {}, 0}, rows);
        }
        for (QueryJob& job : jobs.jobs) {
            waiting_.push_back(std::move(job));
        }
        return true;
    }
    return false;
}

void ScanLoop::send(Slot& slot, QueryJob job) {
    pacer_.sent(job.host, clock_.elapsed());
    const FetchRequest request = requestFor(job, input_.method);
    slot.job = std::make_unique<QueryJob>(std::move(job));
    if (!slot.fetcher->fetch(request)) {
        // Somebody else's request is under way: that cannot happen while the loop owns the fetcher, and
        // the name must not look as if it had been asked.
        const QueryJob failed = *std::exchange(slot.job, nullptr);
        store(failed, {{failed.line, input_.names.line(failed.line - 1).toString(),
                        QString::fromUtf16(kFailedAnswer), QStringLiteral("无法开始请求")}});
    }
}

void ScanLoop::onFetched(int slot, const FetchResult& result) {
    if (slot >= static_cast<int>(slots_.size()) || !slots_[slot].job) {
        return;
    }
    const QueryJob job = std::move(*std::exchange(slots_[slot].job, nullptr));
    if (!control_.isRunning()) {
        return;
    }
    if (interrupting_) {
        maybeEnd();
        return;
    }
    if (result.ok() && statusOf(result.headers) == 429 && job.tries + 1 < kMostTooManyRequests) {
        // Not the name's answer: the host is given the time it asked for and the name is asked again, in
        // its turn before the lines after it.
        const qint64 wait = pacer_.backOff(
            job.host, retryAfterMs(result.headers, QDateTime::currentDateTimeUtc()), clock_.elapsed());
        emit backingOff(job.host, wait);
        QueryJob again = job;
        ++again.tries;
        auto place = std::find_if(waiting_.begin(), waiting_.end(), [&again](const QueryJob& other) {
            return other.line > again.line || (other.line == again.line && other.part > again.part);
        });
        waiting_.insert(place, std::move(again));
        pump();
        maybeEnd();
        return;
    }
    pacer_.answered(job.host);
    // The next request goes out before this reply is searched: the server works on it meanwhile.
    pump();
    if (input_.method == QueryMethod::Rdap) {
        store(job, {rdapRow(job, result)});
    } else {
        const auto found = lines_.find(job.line);
        const QString name = found != lines_.end() ? found->second.name : QString();
        store(job, resultRows(*answers_, job.line, name, result));
    }
    flush();
    maybeEnd();
}

void ScanLoop::store(const QueryJob& job, QList<ScanRow> rows) {
    const auto found = lines_.find(job.line);
    if (found == lines_.end() || job.part >= static_cast<int>(found->second.parts.size()) ||
        found->second.done[job.part]) {
        return;
    }
    LineState& state = found->second;
    state.parts[job.part] = std::move(rows);
    state.done[job.part] = true;
    --state.left;
}

// Gives the rows of the lines answered in full, in the list's order, up to the first line still waiting.
void ScanLoop::flush() {
    QList<ScanRow> rows;
    int answered = 0;
    while (!lines_.empty() && lines_.begin()->second.left == 0) {
        for (QList<ScanRow>& part : lines_.begin()->second.parts) {
            if (rows.isEmpty()) {
                rows = std::move(part);  // most often the only part: taken, not copied
            } else {
                rows.append(std::move(part));
            }
        }
        answered = lines_.begin()->first;
        lines_.erase(lines_.begin());
    }
    if (answered == 0) {
        return;
    }
    if (!rows.isEmpty()) {
        emit rowsFound(rows);
    }
    emit answeredUpTo(answered);
}

int ScanLoop::firstUnanswered() const {
    return lines_.empty() ? nextLine_ : lines_.begin()->first;
}

void ScanLoop::maybeEnd() {
    if (!control_.isRunning() || requestsUnderWay() > 0) {
        return;
    }
    if (interrupting_) {
        control_.interruptAt(firstUnanswered());
        end(ScanEnd::Interrupted);
        return;
    }
    for (;;) {
        flush();
        if (leaving_ && control_.state() == ScanState::Started) {
            pump();  // "开始" was pressed again: the scan goes on
        }
        if (requestsUnderWay() > 0) {
            return;
        }
        if (leaving_) {
            // Lines with requests still waiting are asked again, whole, by the next scan.
            if (control_.state() == ScanState::Stopped) {
                control_.interruptAt(1);
                end(ScanEnd::Stopped);
            } else {
                control_.interruptAt(firstUnanswered());
                end(ScanEnd::Paused);
            }
            return;
        }
        if (waiting_.empty() && lines_.empty() && nextLine_ > input_.names.lineCount()) {
            end(ScanEnd::Completed);
            return;
        }
        if (!waiting_.empty()) {
            return;  // waiting for a host's turn
        }
        // Nothing under way and nothing waiting: the lines taken so far needed no request.
        const int before = nextLine_;
        pump();
        if (nextLine_ == before && requestsUnderWay() == 0 && waiting_.empty() && !leaving_) {
            return;
        }
    }
}

void ScanLoop::stateChanged() {
    pump();
    maybeEnd();
}

void ScanLoop::end(ScanEnd how) {
    paceTimer_.stop();
    waiting_.clear();
    lines_.clear();
    answers_.reset();
    control_.finish();
    emit ended(how);
}

}  // namespace qg::scanner
