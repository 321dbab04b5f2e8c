#pragma once

#include <QString>

// The start / pause / stop state of the scanner, as the three buttons and the running scan see it.
namespace qg::scanner {

// The state the buttons set and the running scan reads before every name. Empty until a button is pressed.
enum class ScanState { Empty, Started, Paused, Stopped };

// "开始", "暂停", "停止", or empty text.
QString scanStateText(ScanState state);

class ScanControl {
public:
    ScanState state() const { return state_; }
    // The 1-based line at which the next scan begins.
    int resumeIndex() const { return resumeIndex_; }
    bool isRunning() const { return running_; }

    // "开始": sets the state and marks a scan as running; returns the line to begin at. A start while a
    // scan runs sets the state only, so that a pause or stop pressed before it is taken back, and returns 0:
    // the running scan goes on, no second one begins.
    int start();
    // "暂停" and "停止": take effect before the running scan's next name; without a scan they only set the
    // state.
    void pause() { state_ = ScanState::Paused; }
    void stop() { state_ = ScanState::Stopped; }

    // Asked by the running scan before line `line`: false when it must leave, after setting the resume
    // index (1 after a stop, this line after a pause).
    bool mayAsk(int line);
    // The scan left early for a reason of its own (the program is closing): it resumes at this line.
    void interruptAt(int line) { resumeIndex_ = line; }
    // The scan ended (at the end of the list or early); the resume index stays as it is.
    void finish() { running_ = false; }

private:
    ScanState state_ = ScanState::Empty;
    int resumeIndex_ = 1;
    bool running_ = false;
};

}  // namespace qg::scanner
