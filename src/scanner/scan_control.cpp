/*
 * Keeps the button state and the line where the next scan begins. The running scan calls mayAsk
 * before each line, which turns a pause or a stop into a resume line.
 */
#include "scanner/scan_control.h"

namespace qg::scanner {

QString scanStateText(ScanState state) {
    switch (state) {
        case ScanState::Empty:
            return {};
        case ScanState::Started:
            return QStringLiteral("开始");
        case ScanState::Paused:
            return QStringLiteral("暂停");
        case ScanState::Stopped:
            return QStringLiteral("停止");
    }
    return {};
}

int ScanControl::start() {
    state_ = ScanState::Started;
    if (running_) {
        return 0;
    }
    running_ = true;
    // Gives 1 at first and after a stop, and the paused line after a pause.
    return resumeIndex_;
}

bool ScanControl::mayAsk(int line) {
    switch (state_) {
        case ScanState::Stopped:
            resumeIndex_ = 1;
            return false;
        case ScanState::Paused:
            resumeIndex_ = line;
            return false;
        // Started and Empty both let the line be asked.
        default:
            return true;
    }
}

}  // namespace qg::scanner
