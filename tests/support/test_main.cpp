// Entry of every test program: a QApplication for the widgets and the event loop, and a message handler
// that turns critical Qt messages, and warnings other than the known noise of the engine and the display,
// into test failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "platform/web_engine_environment.h"
#include "qt_message_noise.h"

namespace {

void failOnUnexpectedMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        ADD_FAILURE() << "Qt reported: " << text.constData();
    } else if (type == QtWarningMsg && !qg::testing::isKnownQtNoise(context.category, message)) {
        ADD_FAILURE() << "Qt warned [" << (context.category != nullptr ? context.category : "") << "]: "
                      << text.constData();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qg::platform::prepareWebEngineEnvironment();
    qInstallMessageHandler(failOnUnexpectedMessages);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
