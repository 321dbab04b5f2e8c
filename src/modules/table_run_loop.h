#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "modules/data_table.h"
#include "modules/form_module.h"
#include "modules/table_run.h"
#include "shell/page.h"

// A fully automatic run: the module's steps once per row of its data table, on the form in the right-hand
// browser. Each row loads the start address, waits for the page, performs the steps with the row's values
// (through the page script library, without the clipboard), and, when a step clicks, waits for the page the
// submit leads to. A row whose page does not load, whose element is missing or whose submit leads nowhere
// within the bound is counted as failed with its reason, and the run goes on with the next row.
namespace qg::modules {

struct TableRunPlan {
    QUrl start;
    QList<ModuleStep> steps;
    DataTable table;
};

class TableRun final : public QObject {
    Q_OBJECT
public:
    // The longest one page load, one row's steps or the wait for a submit's page may take.
    static constexpr int kBoundMs = 30000;

    // formShown tells whether the user sees the form; the run stops before a row when not.
    TableRun(shell::Page& form, TableRunPlan plan, std::function<bool()> formShown, int boundMs = kBoundMs,
             QObject* parent = nullptr);
    ~TableRun() override;

    void start();
    // The run ends once the current row has ended.
    void requestStop();

    bool isRunning() const { return state_ != State::Idle && state_ != State::Finished; }
    bool stopRequested() const { return stopRequested_; }
    // 1-based; 0 before the first row.
    int currentRow() const { return row_; }
    int rowCount() const { return static_cast<int>(plan_.table.rows.size()); }
    const QList<RowOutcome>& outcomes() const { return outcomes_; }
    const DataTable& table() const { return plan_.table; }
    // Why the run ended before its last row (stopped by the user, the form hidden or gone); empty else.
    const QString& stopReason() const { return stopReason_; }

    // The bound has passed for what the row waits for; the bound's timer calls it.
    void boundPassed();

signals:
    void rowStarted(int row, int rowCount);
    void rowEnded(const qg::modules::RowOutcome& outcome);
    // After the last row, or when the run stopped early; the run may be destroyed from here on.
    void finished();

private:
    enum class State { Idle, Loading, Performing, AwaitingSubmit, Finished };

    void nextRow();
    void perform();
    void performed(const shell::ScriptResult& result);
    void loadStarted();
    void loadFinished(bool ok);
    void endRow(bool succeeded, const QString& reason = {});
    void finish();
    QString seconds() const;

    QPointer<shell::Page> form_;
    TableRunPlan plan_;
    std::function<bool()> formShown_;
    int boundMs_;
    QTimer bound_;
    bool clicks_ = false;  // a step clicks: each row waits for the page its submit leads to
    State state_ = State::Idle;
    int row_ = 0;
    quint64 rowToken_ = 0;  // answers of an earlier row's script are dropped
    bool stopRequested_ = false;
    QString stopReason_;
    QList<RowOutcome> outcomes_;
    // Loads of the form page that began and have not finished, while the start page loads.
    int startLoads_ = 0;
    // The submit's page: whether it began loading, loads not finished, whether it finished and how.
    bool submitStarted_ = false;
    int submitLoads_ = 0;
    bool submitEnded_ = false;
    bool submitOk_ = false;
};

}  // namespace qg::modules
