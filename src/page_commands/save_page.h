#pragma once

#include <QObject>
#include <QString>
#include <QWebEngineDownloadRequest>

class QWebEngineProfile;
class QWidget;

namespace qg::platform {
class Dialogs;
}

namespace qg::shell {
struct MainMenu;
class PageProvider;
}  // namespace qg::shell

namespace qg::page_commands {

// 另存为: the selected tab's page saved in the format of the file type picked in the save dialog (see
// save_as.h); a failed save is reported to the user, and a saved file gets the permissions of any document.
class SavePageCommand : public QObject {
    Q_OBJECT
public:
    // profile is the pages' (whose saves it watches); window is the dialogs' parent.
    SavePageCommand(const shell::MainMenu& menu, shell::PageProvider& pages, QWebEngineProfile* profile,
                    platform::Dialogs& dialogs, QWidget* window, QObject* parent = nullptr);

    void saveAs();
    // The saves of another profile's pages (an identity tab's) are watched too.
    void watchProfile(QWebEngineProfile* profile);

signals:
    // A save that the dialog started has ended; a failed one has been reported to the user.
    void saveFinished(const QString& path, bool ok);

private:
    void watch(QWebEngineDownloadRequest* download);

    shell::PageProvider& pages_;
    QWidget* window_;
    platform::Dialogs& dialogs_;
};

}  // namespace qg::page_commands
