#pragma once

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QWebEngineView>

class QWebChannel;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;

namespace qg::shell {

class BrowserPage;
class Page;

// The program's side of the page script library's web channel: events that its modules report.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Called by the library's core module with the reporting module's and the event's names.
    void report(const QString& module, const QString& event, const QVariantList& arguments);

signals:
    void reported(const QString& module, const QString& event, const QVariantList& arguments);
};

// One browser of the main window (a tab browser or the right-hand browser): a web view in the shell's
// profile that reports what the shell reacts to.
class BrowserView : public QWebEngineView {
    Q_OBJECT
public:
    BrowserView(QWebEngineProfile* profile, QWidget* parent);

    // The page's address and title, empty while nothing has been loaded.
    QString locationUrl() const;
    QString locationName() const;
    // The address being loaded while a load runs, else the page's address: what a closed tab leaves behind.
    QString addressInUse() const;
    // The same as an address, every character exactly as the page has it (escapes kept as they are).
    QUrl urlInUse() const;

    // Shows nothing and has been asked for nothing else: a new blank tab's browser.
    bool isBlank() const;

    // Loads an address as a user types it: the scheme is completed when missing; empty text loads nothing.
    void navigate(const QString& address);

    // The page interface of this browser, for the features that drive pages.
    Page& browserPage() const;

signals:
    void downloadBegin();
    void downloadComplete();
    void titleChange(const QString& title);
    void statusTextChange(const QString& text);
    // The left mouse button was pressed inside the page.
    void pagePressed();
    // The browser kept a pop-up of the page from opening (the page was told it did not open).
    void popUpBlocked();
    // The page asks for a new window; a receiver may open it in a page of its choice.
    void newWindowRequested(QWebEngineNewWindowRequest& request);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchChild(QObject* child);

    BrowserPage* browserPage_ = nullptr;
    QUrl loadingUrl_;
    // The address last asked for, by navigate or by a load that began.
    QString requested_;
};

}  // namespace qg::shell
