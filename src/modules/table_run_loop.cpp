/*
 * Runs the rows as a state machine on one page. nextRow loads the start address (Loading), and the
 * finish of that load calls perform, which sends the row's steps to the page script (Performing).
 * performed then ends the row or waits for the submit (AwaitingSubmit), while loadStarted and
 * loadFinished count the submit's loads. One single-shot timer bounds each wait, and boundPassed
 * fails the row in whatever state it is in. endRow records the outcome, bumps rowToken_ so that
 * late script answers are dropped, and starts the next row, until finish.
 */
#include "modules/table_run_loop.h"

#include <QJsonArray>
#include <QVariantMap>

namespace qg::modules {

namespace {

// The page script's names of the operations; other operations are passed over, as the runner does.
QString scriptOperation(const QString& operation) {
    if (operation == QStringLiteral("填写")) {
        return QStringLiteral("fill");
    }
    if (operation == QStringLiteral("点击")) {
        return QStringLiteral("click");
    }
    if (operation == QStringLiteral("选择")) {
        return QStringLiteral("select");
    }
    return {};
}

}  // namespace

TableRun::TableRun(shell::Page& form, TableRunPlan plan, std::function<bool()> formShown, int boundMs,
                   QObject* parent)
    : QObject(parent),
      form_(&form),
      plan_(std::move(plan)),
      formShown_(std::move(formShown)),
      boundMs_(boundMs) {
    // Single-shot: each wait restarts it with the full bound.
    bound_.setSingleShot(true);
    connect(&bound_, &QTimer::timeout, this, &TableRun::boundPassed);
    connect(&form, &shell::Page::loadStarted, this, &TableRun::loadStarted);
    connect(&form, &shell::Page::loadFinished, this, &TableRun::loadFinished);
    // Whether any step clicks is decided once, for all rows, and tells whether rows wait for a
    // submit.
    for (const ModuleStep& step : plan_.steps) {
        clicks_ = clicks_ || step.operation == QStringLiteral("点击");
    }
}

TableRun::~TableRun() = default;

void TableRun::start() {
    // Only an idle run starts; after finish the state is Finished, so a second start does nothing.
    if (state_ == State::Idle) {
        nextRow();
    }
}

void TableRun::requestStop() {
    if (isRunning()) {
        stopRequested_ = true;
        stopReason_ = QStringLiteral("已按要求停止");
    }
}

// For example, 30000 ms gives "30" and 2500 gives "2.5".
QString TableRun::seconds() const {
    return QString::number(boundMs_ / 1000.0);
}

void TableRun::nextRow() {
    // A stop request takes effect here, between rows; the row under way is not cut short.
    if (stopRequested_ || row_ >= rowCount()) {
        finish();
        return;
    }
    if (form_.isNull()) {
        stopReason_ = QStringLiteral("右侧浏览器已关闭");
        finish();
        return;
    }
    if (formShown_ && !formShown_()) {
        // Nothing runs on a page the user cannot see.
        stopReason_ = QStringLiteral("右侧浏览器已隐藏");
        finish();
        return;
    }
    // row_ is 1-based from here, so rows.at(row_ - 1) holds this row's values.
    ++row_;
    // A new token makes late answers from the previous row's script be ignored.
    ++rowToken_;
    state_ = State::Loading;
    // Counting starts at zero, so a load that finishes while the count is 0 began before this
    // row's load call.
    startLoads_ = 0;
    emit rowStarted(row_, rowCount());
    bound_.start(boundMs_);
    form_->load(plan_.start);
}

void TableRun::loadStarted() {
    switch (state_) {
        case State::Loading:
            ++startLoads_;
            break;
        case State::Performing:
        case State::AwaitingSubmit:
            // Any load that begins while the steps run, or after them, is taken as the submit's
            // page.
            submitStarted_ = true;
            ++submitLoads_;
            if (state_ == State::AwaitingSubmit) {
                bound_.start(boundMs_);  // the submit's page gets the whole bound to load
            }
            break;
        case State::Idle:
        case State::Finished:
            break;
    }
}

void TableRun::loadFinished(bool ok) {
    if (state_ == State::Loading) {
        if (startLoads_ == 0) {
            return;  // the end of a page that loaded before this row asked for its own
        }
        --startLoads_;
        if (!ok && startLoads_ > 0) {
            return;  // one load gave way to another that is still under way
        }
        if (!ok) {
            endRow(false, QStringLiteral("网页没有载入：%1").arg(plan_.start.toString()));
            return;
        }
        // Only the last of overlapping loads, and only when it succeeds, leads to the steps.
        perform();
        return;
    }
    // Finishing loads that no loadStarted counted for this row are ignored.
    if ((state_ != State::Performing && state_ != State::AwaitingSubmit) || submitLoads_ == 0) {
        return;
    }
    if (--submitLoads_ > 0) {
        return;
    }
    // While Performing, the script has not answered yet; performed reads submitEnded_ and
    // submitOk_ when it does.
    submitEnded_ = true;
    submitOk_ = ok;
    if (state_ == State::AwaitingSubmit) {
        endRow(ok, ok ? QString() : QStringLiteral("提交后的网页没有载入"));
    }
}

void TableRun::perform() {
    // The form is checked again before its steps run; setting stopRequested_ makes nextRow end the
    // run after this row.
    if (formShown_ && !formShown_()) {
        stopReason_ = QStringLiteral("右侧浏览器已隐藏");
        stopRequested_ = true;
        endRow(false, QStringLiteral("右侧浏览器已隐藏，这一行没有执行"));
        return;
    }
    state_ = State::Performing;
    // The submit record is reset for each row, so only loads from here on count as this row's
    // submit.
    submitStarted_ = false;
    submitLoads_ = 0;
    submitEnded_ = false;
    submitOk_ = false;
    QJsonArray steps;
    // Each step goes to the script as [operation, value, identifierKind, identifier, tag], with
    // the row's values put in.
    for (const ModuleStep& step : stepsForRow(plan_.steps, plan_.table, plan_.table.rows.at(row_ - 1))) {
        steps.append(QJsonArray{scriptOperation(step.operation), step.value, step.identifierKind,
                                step.identifier, step.tag});
    }
    // The bound restarts, so the steps get a full bound after the page load.
    bound_.start(boundMs_);
    const quint64 token = rowToken_;
    form_->callScript(
        {shell::ScriptModule::Forms, QStringLiteral("performSteps"), QJsonArray{QJsonValue(steps)}}, this,
        [this, token](const shell::ScriptResult& result) {
            // Answers that come after endRow changed the token, or after the state moved on, are
            // dropped.
            if (token == rowToken_ && state_ == State::Performing) {
                performed(result);
            }
        });
}

void TableRun::performed(const shell::ScriptResult& result) {
    if (result.hasValue()) {
        const QVariantMap answer = result.value.toMap();
        // missing is the 0-based index of the step whose element the page lacked, and -1 when the
        // answer has none; missing 2 is reported as 第3步.
        const int missing = answer.value(QStringLiteral("missing"), -1).toInt();
        if (missing >= 0 && missing < plan_.steps.size()) {
            const ModuleStep& step = plan_.steps.at(missing);
            endRow(false, QStringLiteral("第%1步：网页上没有找到 %2 为“%3”的 %4 元素")
                              .arg(missing + 1)
                              .arg(step.identifierKind, step.identifier, step.tag));
            return;
        }
    } else if (!submitStarted_) {
        // The document went away or failed without a submit of ours having begun.
        endRow(false, QStringLiteral("步骤没有执行完（%1）")
                          .arg(QString::fromLatin1(shell::scriptOutcomeName(result.outcome))));
        return;
    }
    if (!clicks_) {
        endRow(true);  // nothing submits: the row is done once its fields are filled
        return;
    }
    // The submit's page may finish loading before the script answers; the row then ends at once.
    if (submitEnded_) {
        endRow(submitOk_, submitOk_ ? QString() : QStringLiteral("提交后的网页没有载入"));
        return;
    }
    // Otherwise the row waits, with a fresh bound, for the submit's page to begin and finish
    // loading.
    state_ = State::AwaitingSubmit;
    bound_.start(boundMs_);
}

void TableRun::boundPassed() {
    switch (state_) {
        case State::Loading:
            endRow(false, QStringLiteral("网页在 %1 秒内没有载入完").arg(seconds()));
            break;
        case State::Performing:
            endRow(false, QStringLiteral("步骤在 %1 秒内没有执行完").arg(seconds()));
            break;
        case State::AwaitingSubmit:
            // submitStarted_ tells a submit that began but did not finish apart from a click that
            // loaded nothing.
            endRow(false, submitStarted_ ? QStringLiteral("提交后的网页在 %1 秒内没有载入完").arg(seconds())
                                         : QStringLiteral("点击后 %1 秒内没有打开新网页").arg(seconds()));
            break;
        case State::Idle:
        case State::Finished:
            break;
    }
}

void TableRun::endRow(bool succeeded, const QString& reason) {
    // The timer stops first, so that boundPassed cannot end the same row again.
    bound_.stop();
    ++rowToken_;
    outcomes_.append({row_, succeeded, reason});
    emit rowEnded(outcomes_.constLast());
    // The next row starts right here, inside the call that ended this row.
    nextRow();
}

void TableRun::finish() {
    bound_.stop();
    // Finished is final; start does nothing after it.
    state_ = State::Finished;
    emit finished();
}

}  // namespace qg::modules
