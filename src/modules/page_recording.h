#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "modules/step_recording.h"
#include "shell/page.h"

// Recording in the right-hand browser: switches the page script library's recorder on in the page shown
// there (again in every page it loads while recording is on) and passes on what the user does.
namespace qg::modules {

class PageRecording final : public QObject {
    Q_OBJECT
public:
    // formShown tells whether the user sees the right-hand browser; nothing is recorded where one cannot.
    PageRecording(shell::PageProvider& pages, std::function<bool()> formShown, QObject* parent = nullptr);
    ~PageRecording() override;

    // Begins recording; answers why it cannot, or empty text when it began.
    QString start();
    void stop();
    bool isRecording() const { return watch_ != nullptr; }

signals:
    void recorded(const qg::modules::RecordedAction& action);
    // The right-hand browser began loading another page.
    void pageChanged();

private:
    void arm(bool on);

    shell::PageProvider& pages_;
    std::function<bool()> formShown_;
    QPointer<shell::Page> page_;
    std::unique_ptr<QObject> watch_;  // the context of the page's connections while recording
};

}  // namespace qg::modules
