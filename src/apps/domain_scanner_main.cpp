#include <QApplication>
#include <QTimer>

#include "apps/program_icon.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_translations.h"
#include "platform/text_codecs.h"
#include "scanner/scanner_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Every file is read and written in GBK: without the codecs they would silently come out empty.
    if (qg::platform::QtDialogs codecDialogs; !qg::platform::confirmGbkTextAvailable(codecDialogs)) {
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("domain-scanner"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillgate.DomainScanner"));
    QApplication::setWindowIcon(qg::apps::programIcon(QStringLiteral("org.quillgate.DomainScanner")));
    qg::platform::installQtChineseTranslations(app);

    qg::platform::QtDialogs dialogs;
    qg::scanner::ScannerWindow window(dialogs);
    window.show();
    // Asked once the window is on screen: a scan that a crash cut off may go on.
    QTimer::singleShot(0, &window, [&window] { window.offerToResume(); });
    app.exec();
    return 0;
}
