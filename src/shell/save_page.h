#pragma once

#include <QObject>
#include <QString>
#include <QWebEngineDownloadRequest>

namespace qg::platform {
class Dialogs;
}

namespace qg::shell {

class MainWindow;

// The file types of the save dialog, in its order.
QString completePageFilter();  // the page with its pictures and styles in a folder beside it
QString singleFileFilter();    // one MHTML file
QString htmlOnlyFilter();      // the markup alone

// The format of the file type picked; with none picked, by the path's extension (.mht/.mhtml: one MHTML
// file, anything else: the complete page).
QWebEngineDownloadRequest::SavePageFormat savePageFormat(const QString& filter, const QString& path);

// 另存为: the selected tab's page saved in the format of the file type picked in the save dialog.
class SavePageCommand : public QObject {
    Q_OBJECT
public:
    explicit SavePageCommand(MainWindow& window, QObject* parent = nullptr);

    void saveAs();

signals:
    // A save that the dialog started has ended; a failed one has been reported to the user.
    void saveFinished(const QString& path, bool ok);

private:
    void watch(QWebEngineDownloadRequest* download);

    MainWindow& window_;
    platform::Dialogs& dialogs_;
};

}  // namespace qg::shell
