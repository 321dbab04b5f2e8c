#include "qt_message_noise.h"

#include <QByteArrayView>
#include <QRegularExpression>

namespace qg::testing {

bool isKnownQtNoise(const char* category, const QString& message) {
    // Console lines of the test pages and of the pages' scripts: a page's own errors are asserted where
    // they matter.
    if (category != nullptr && QByteArrayView(category) == "js") {
        return true;
    }
    static const QRegularExpression noise(
        QStringLiteral("^(?:"
                       // A session without a runtime folder (a root shell, CI).
                       "QStandardPaths: XDG_RUNTIME_DIR not set"
                       ")"));
    return noise.match(message).hasMatch();
}

}  // namespace qg::testing
