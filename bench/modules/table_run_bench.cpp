// The time a run over a data table adds to the page loads themselves: 100 rows against a local form that
// answers at once, each row loading the form, filling three fields, ticking a box and submitting. The
// yardstick is a plain script on the same view doing the same per row (load, fill, submit, wait for the
// answer's page). Both take turns, three rounds each; the figures are the medians per row.
//
//   bench_modules_table_run [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "local_http_server.h"
#include "modules/table_run_loop.h"
#include "platform/web_engine_environment.h"
#include "shell/browser_view.h"
#include "shell/page_script_library.h"
#include "temp_home.h"
#include "wait_for.h"

namespace {

using qg::testing::LocalHttpServer;

const QByteArray kForm = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>表单</title></head><body>
<form method="post" action="/submit"><input type="text" name="title"><input type="text" name="price">
<textarea name="note"></textarea><input type="checkbox" name="agree" value="yes">
<input type="submit" id="send" value="提交"></form></body></html>)";

// Runs the event loop until done holds or a minute has passed.
bool waitUntil(const std::function<bool()>& done) {
    return qg::testing::waitFor(done, 60000, 1);
}

// The yardstick: per row, load the form, set the fields by script in the page and submit it, then wait
// until the answer's page has loaded.
double plainScriptMs(qg::shell::BrowserView& view, const QUrl& form, int rows) {
    int finished = 0;
    const QMetaObject::Connection counting =
        QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&finished] { ++finished; });
    QElapsedTimer clock;
    clock.start();
    for (int row = 0; row < rows; ++row) {
        const int before = finished;
        view.page()->load(form);
        waitUntil([&] { return finished > before; });
        view.page()->runJavaScript(
            QStringLiteral("document.forms[0].title.value = '商品%1'; document.forms[0].price.value = '%1';"
                           "document.forms[0].note.value = '说明%1'; document.forms[0].agree.checked = true;"
                           "document.getElementById('send').click();")
                .arg(row),
            QWebEngineScript::MainWorld);
        waitUntil([&] { return finished > before + 1; });
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(counting);
    return ms;
}

double tableRunMs(qg::shell::BrowserView& view, const QUrl& form, int rows, int* failed) {
    qg::modules::DataTable table{{"标题", "价格"}, {}};
    for (int row = 0; row < rows; ++row) {
        table.rows.append({QStringLiteral("商品%1").arg(row), QString::number(row)});
    }
    const QList<qg::modules::ModuleStep> steps{
        {"填写", "{{标题}}", "name", "title", {}, {}, "INPUT"},
        {"填写", "{{价格}}", "name", "price", {}, {}, "INPUT"},
        {"填写", "说明{{价格}}", "name", "note", {}, {}, "TEXTAREA"},
        {"选择", "", "name", "agree", {}, {}, "INPUT"},
        {"点击", "", "id", "send", {}, {}, "INPUT"},
    };
    qg::modules::TableRun run(view.browserPage(), {form, steps, table}, {});
    bool done = false;
    QObject::connect(&run, &qg::modules::TableRun::finished, &run, [&done] { done = true; });
    QElapsedTimer clock;
    clock.start();
    run.start();
    waitUntil([&] { return done; });
    const double ms = clock.nsecsElapsed() / 1e6;
    *failed = 0;
    for (const qg::modules::RowOutcome& outcome : run.outcomes()) {
        *failed += outcome.succeeded ? 0 : 1;
    }
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}  // namespace

int main(int argc, char* argv[]) {
    qg::platform::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    qg::testing::TempHome home;
    LocalHttpServer server;
    if (!server.start()) {
        return 1;
    }
    server.route("/form.html", LocalHttpServer::html(kForm));
    server.route("/submit", LocalHttpServer::html("<!DOCTYPE html><title>已收到</title><p>已收到</p>"));
    const QUrl form(server.baseUrl() + QStringLiteral("/form.html"));

    QWebEngineProfile profile;
    qg::shell::BrowserView view(&profile, nullptr);
    view.resize(900, 700);
    view.show();
    // Warm-up: the renderer started and the pages in the cache.
    plainScriptMs(view, form, 3);

    std::vector<double> plain;
    std::vector<double> runs;
    int failed = 0;
    for (int round = 0; round < 3; ++round) {
        plain.push_back(plainScriptMs(view, form, rows) / rows);
        int failedNow = 0;
        runs.push_back(tableRunMs(view, form, rows, &failedNow) / rows);
        failed += failedNow;
    }
    const double plainRow = median(plain);
    const double runRow = median(runs);
    std::printf("%d rows, 3 rounds, medians per row:\n", rows);
    std::printf("plain script (load, fill, submit): %7.2f ms\n", plainRow);
    std::printf("run over the table:                %7.2f ms  (%.2f x; %d failed rows)\n", runRow,
                runRow / plainRow, failed);
    return failed == 0 ? 0 : 1;
}
