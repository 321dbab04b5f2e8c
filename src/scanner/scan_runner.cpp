#include "scanner/scan_runner.h"

#include <utility>

#include "common/regex_wrapper.h"
#include "scanner/http_fetch.h"
#include "scanner/query_url.h"
#include "scanner/reply_text.h"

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

ScanLoop::ScanLoop(ScanControl& control, HttpFetcher& fetcher, QObject* parent)
    : QObject(parent), control_(control), fetcher_(fetcher) {
    connect(&fetcher_, &HttpFetcher::finished, this, &ScanLoop::onFetched);
}

ScanLoop::~ScanLoop() = default;

int ScanLoop::lineCount() const {
    return static_cast<int>(input_.names.lineCount());
}

bool ScanLoop::start(const ScanInput& input) {
    const int startIndex = control_.start();
    if (startIndex == 0) {
        return false;  // a scan runs: the state is set, it goes on
    }
    input_ = input;
    tlds_ = tldParameters(input_.tickedTlds);
    answers_ = std::make_unique<RegexWrapper>();
    answers_->Create(QString::fromUtf16(kAnswerPattern));
    line_ = std::max(startIndex, 1);
    interrupting_ = false;
    askNext();
    return true;
}

void ScanLoop::interrupt() {
    if (!control_.isRunning()) {
        return;
    }
    interrupting_ = true;
    if (fetcher_.isBusy()) {
        fetcher_.abort();  // onFetched ends the scan
    } else {
        control_.interruptAt(line_);
        end(ScanEnd::Interrupted);
    }
}

void ScanLoop::askNext() {
    const qsizetype count = input_.names.lineCount();
    for (; line_ <= count; ++line_) {
        if (!control_.mayAsk(line_)) {
            end(control_.state() == ScanState::Stopped ? ScanEnd::Stopped : ScanEnd::Paused);
            return;
        }
        const QStringView name = input_.names.line(line_ - 1);
        if (name.isEmpty()) {
            continue;
        }
        FetchRequest request;
        request.url = queryUrl(input_.registrarHost, name.toString(), tlds_);
        if (!fetcher_.fetch(request)) {
            // Somebody else's request is under way: that cannot happen while the loop owns the fetcher, and
            // a scan that cannot ask must not look as if it had walked the list.
            control_.interruptAt(line_);
            end(ScanEnd::Interrupted);
            return;
        }
        emit asking(line_, static_cast<int>(count));
        return;
    }
    end(ScanEnd::Completed);
}

void ScanLoop::onFetched(const FetchResult& result) {
    if (!control_.isRunning()) {
        return;
    }
    if (interrupting_) {
        control_.interruptAt(line_);
        end(ScanEnd::Interrupted);
        return;
    }
    // The next name's request goes out before this reply is searched: the registrar works on it meanwhile.
    answered_ = {line_, result};
    ++line_;
    askNext();
    showAnswered();
}

void ScanLoop::showAnswered() {
    if (!answered_) {
        return;
    }
    const auto [line, result] = *std::exchange(answered_, std::nullopt);
    const QList<ScanRow> rows = resultRows(*answers_, line, input_.names.line(line - 1).toString(), result);
    if (!rows.isEmpty()) {
        emit rowsFound(rows);
    }
}

void ScanLoop::end(ScanEnd how) {
    showAnswered();  // the last name's rows come before the end
    answers_.reset();
    control_.finish();
    emit ended(how);
}

}  // namespace qg::scanner
