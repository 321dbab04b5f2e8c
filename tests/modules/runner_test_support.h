#pragma once

#include <QList>
#include <QStringList>
#include <ostream>

#include "fake_page.h"
#include "modules/runner_input.h"
#include "platform/clipboard.h"
#include "scripted_dialogs.h"

QT_BEGIN_NAMESPACE
// Readable lists in failure messages.
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
}
QT_END_NAMESPACE

// One log, in the order things happened, of what the runner does to the clipboard, the pauses, the key
// presses and the pages (their copy and paste, and their script calls as the answers table records them).
namespace qg::modules::testing {

class RunLog {
public:
    // Pages whose actions go into the log under a prefix ("tab", "form").
    void watch(qg::testing::FakePage& page, const QString& prefix) { watched_.append({&page, prefix, 0}); }
    void add(const QString& entry) {
        takeActions();
        entries_ << entry;
    }
    QStringList entries() {
        takeActions();
        return entries_;
    }
    void clear() {
        takeActions();
        entries_.clear();
    }

private:
    struct Watched {
        qg::testing::FakePage* page;
        QString prefix;
        qsizetype seen;
    };
    void takeActions() {
        for (Watched& w : watched_) {
            for (; w.seen < w.page->actions.size(); ++w.seen) {
                entries_ << w.prefix + u' ' + w.page->actions.at(w.seen);
            }
        }
    }
    QList<Watched> watched_;
    QStringList entries_;
};

class LoggedClipboard final : public platform::Clipboard {
public:
    explicit LoggedClipboard(RunLog& log) : log_(log) {}
    void setText(const QString& text) override {
        ++changes;
        log_.add(QStringLiteral("clipboard text ") + text);
    }
    void setHtml(const QString& html, const QString& plainText) override {
        ++changes;
        log_.add(QStringLiteral("clipboard html ") + html + QStringLiteral(" | ") + plainText);
    }
    quint64 changeCount() const override { return changes; }
    std::unique_ptr<QMimeData> saveContent() const override {
        log_.add(QStringLiteral("clipboard saved"));
        auto content = std::make_unique<QMimeData>();
        content->setText(QStringLiteral("the user's"));
        return content;
    }
    void restoreContent(std::unique_ptr<QMimeData> content) override {
        log_.add(QStringLiteral("clipboard restored ") + (content ? content->text() : QString()));
    }

    quint64 changes = 0;  // a test moves it to stand for another program's copy

private:
    RunLog& log_;
};

// Pauses are logged, not waited for.
class LoggedInput final : public RunnerInput {
public:
    explicit LoggedInput(RunLog& log) : log_(log) {}
    void pause(int ms) override { log_.add(QStringLiteral("pause %1").arg(ms)); }
    void pressTab() override { log_.add(QStringLiteral("tab")); }

    std::function<void()> beforeWait;  // what arrives while the runner would wait
    // Logs whether the condition held; it is not waited for.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override {
        if (beforeWait) {
            beforeWait();
        }
        const bool holds = condition();
        log_.add(QStringLiteral("wait %1 %2").arg(timeoutMs).arg(holds ? "held" : "timed out"));
        return holds;
    }

private:
    RunLog& log_;
};

// Scripted dialogs that also run something of the test's while a message is open (as a modal message box
// lets events through).
class DialogsWithEvents final : public platform::Dialogs {
public:
    qg::testing::ScriptedDialogs scripted;
    std::function<void()> whileMessageOpen;

    platform::MessageAnswer showMessage(QWidget* parent, const platform::MessageRequest& request) override {
        if (whileMessageOpen) {
            whileMessageOpen();
        }
        return scripted.showMessage(parent, request);
    }
    std::optional<QString> askText(QWidget* parent, const QString& prompt, const QString& title,
                                   const QString& initialText) override {
        return scripted.askText(parent, prompt, title, initialText);
    }
    QString chooseOpenFile(QWidget* parent, const platform::FileDialogRequest& request) override {
        return scripted.chooseOpenFile(parent, request);
    }
    QString chooseSaveFile(QWidget* parent, const platform::FileDialogRequest& request) override {
        return scripted.chooseSaveFile(parent, request);
    }
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override {
        return scripted.chooseFolder(parent, title, startFolder);
    }
};

}  // namespace qg::modules::testing
