#include "qt_message_noise.h"

#include <QByteArrayView>

namespace qg::testing {

namespace {

ExpectedQtWarnings* innermostExpected = nullptr;

}  // namespace

ExpectedQtWarnings::ExpectedQtWarnings(const QString& pattern)
    : pattern_(pattern), outer_(innermostExpected) {
    innermostExpected = this;
}

ExpectedQtWarnings::~ExpectedQtWarnings() {
    innermostExpected = outer_;
}

bool isKnownQtNoise(const char* category, const QString& message) {
    // Console lines of the test pages and of the pages' scripts: a page's own errors are asserted where
    // they matter.
    if (category != nullptr && QByteArrayView(category) == "js") {
        return true;
    }
    for (ExpectedQtWarnings* expected = innermostExpected; expected != nullptr; expected = expected->outer_) {
        if (expected->pattern_.match(message).hasMatch()) {
            ++expected->seen_;
            return true;
        }
    }
    static const QRegularExpression noise(
        QStringLiteral("^(?:"
                       // A session without a runtime folder (a root shell, CI).
                       "QStandardPaths: XDG_RUNTIME_DIR not set"
                       ")"));
    return noise.match(message).hasMatch();
}

}  // namespace qg::testing
