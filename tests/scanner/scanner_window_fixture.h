#pragma once

// The scanner window shown on the display, asking a registrar on 127.0.0.1 that the test sets up, with
// dialogs the test answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "local_http_server.h"
#include "scanned_registrar.h"
#include "scanner/name_list_edit.h"
#include "scanner/result_list_model.h"
#include "scanner/scanner_window.h"
#include "scanner/slot_table.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "wait_for.h"

namespace qg::scanner {

using qg::testing::HttpReply;
using qg::testing::LocalHttpServer;
using qg::testing::RecordedRequest;

class ScannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing the window in a test must not end the test program's event loops.
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(server_.start());
        home_.setSetting(QStringLiteral("domain-scanner.conf"), QStringLiteral("registrar/host"),
                         server_.hostAndPort());
        window_ = std::make_unique<ScannerWindow>(dialogs_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    QPushButton* button(const char* name) const {
        auto* found = window_->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox* box(int slot) const { return window_->checkBoxTable().box(slot); }
    // Ticks a box by its caption, looking through the slots in the given range.
    void tick(const QString& caption, int first = 1, int last = kSlotCount) {
        for (int slot = first; slot <= last; ++slot) {
            if (box(slot)->text() == caption) {
                box(slot)->setChecked(true);
                return;
            }
        }
        ADD_FAILURE() << "no box " << caption.toStdString();
    }
    QString list() const { return window_->nameList()->text(); }
    // Presses "开始" and waits until the scan has ended.
    void startAndWait() {
        button("start")->click();
        ASSERT_TRUE(qg::testing::waitFor([this] { return !window_->scanControl().isRunning(); }, 30000))
            << "the scan did not end";
    }
    QList<ScanRow> rows() const {
        QList<ScanRow> rows;
        for (int i = 0; i < window_->results()->rowCount(); ++i) {
            rows.append(window_->results()->row(i));
        }
        return rows;
    }
    QStringList askedNames() const {
        QStringList names;
        for (const RecordedRequest& request : server_.requests()) {
            names.append(qg::testing::askedName(request.target));
        }
        return names;
    }
    // The registrar answers every name with its cells; onRequest runs while the scan waits for that reply.
    void serve(std::function<void(const QString&)> onRequest = nullptr) {
        server_.setFallback([onRequest](const RecordedRequest& request) {
            const QString name = qg::testing::askedName(request.target);
            if (onRequest) {
                onRequest(name);
            }
            return qg::testing::registrarPage(name);
        });
    }

    qg::testing::TempHome home_;
    LocalHttpServer server_;
    qg::testing::ScriptedDialogs dialogs_;
    std::unique_ptr<ScannerWindow> window_;
};

}  // namespace qg::scanner
