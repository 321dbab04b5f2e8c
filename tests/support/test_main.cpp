// Entry of every test program: a QApplication for the widgets and the event loop, and a message handler
// that turns critical Qt messages into test failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "platform/web_engine_environment.h"

namespace {

void failOnCriticalMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        ADD_FAILURE() << "Qt reported: " << text.constData();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qg::platform::prepareWebEngineEnvironment();
    qInstallMessageHandler(failOnCriticalMessages);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
