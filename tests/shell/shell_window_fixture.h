#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <functional>
#include <memory>
#include <ostream>

#include "apps/quillgate_features.h"
#include "favorites/favorites_session.h"
#include "local_http_server.h"
#include "scripted_dialogs.h"
#include "shell/main_window.h"
#include "temp_home.h"

// Readable values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ')';
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "QPoint(" << point.x() << ", " << point.y() << ')';
}
QT_END_NAMESPACE

namespace qg::shell::testing {

// The real main window in this process under the (virtual) display, with its settings pointing every host
// at a local server, messages answered by scripted dialogs and hot keys off unless a test turns them on.
class ShellWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hot keys off, a Wednesday clock, short network time limits.
    static ShellOptions defaultOptions();
    // Creates the window with the program's features and the test's participants, not yet shown.
    void makeWindow(ShellOptions options = defaultOptions());
    // The same, shown.
    MainWindow& showWindow(ShellOptions options = defaultOptions());
    // The same, and waits until its start-up has finished.
    MainWindow& openWindow(ShellOptions options = defaultOptions());
    // Closes the window and lets go of its browsers while the server and the temporary home still exist.
    void closeWindow();
    // Opens the window on the page served at path as its home page, loaded and the window active.
    void openAt(const QByteArray& path);

    // A page served at path: an HTML document with this title, body and optional extra head.
    void servePage(const QByteArray& path, const QString& title, const QByteArray& body = {},
                   const QByteArray& head = {});
    QString url(const QByteArray& path) const { return server.baseUrl() + QString::fromLatin1(path); }
    void setHomePage(const QString& address) {
        home.setSetting("quillgate.conf", "browser/home_page", address);
    }

    // Spins the event loop until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000);
    static void spin(int ms);
    bool waitForLoad(BrowserView* browser, const QString& address, int timeoutMs = 15000);
    // Waits until the page script library of the browser's current document answers.
    bool waitForPageScripts(BrowserView* browser);

    QTabBar* tabBar() const;
    QComboBox* addressBox() const;
    QComboBox* searchEngineBox() const;
    QLabel* label(const char* name) const;
    QListWidget* historyList() const;
    QStringList captions() const;
    BrowserView* browser(int index) const;
    int tabCount() const;

    qg::testing::TempHome home;
    qg::testing::LocalHttpServer server;
    qg::testing::ScriptedDialogs dialogs;
    // What the menus would start outside the program; null entries start the desktop's own.
    apps::Launchers launchers;
    // The favorites of the window when a test makes them (none otherwise); it outlives the window's pane.
    std::unique_ptr<favorites::FavoritesSession> favoritesSession;
    std::unique_ptr<MainWindow> window;
    // Declared after the window: they go first.
    std::unique_ptr<apps::QuillgateFeatures> features;
    QList<ShellParticipant*> participants;
};

}  // namespace qg::shell::testing
