#pragma once

#include <QString>
#include <QWebEngineView>

class QWebChannel;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;

namespace qg::shell {

// The page side of the page script library's web channel: reports of one page.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Called by the page script when a drag ends in a hooked document.
    void dragEnded(const QString& href, int token);

signals:
    void linkDragged(const QString& href, int token);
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

    // Loads an address as a user types it: the scheme is completed when missing; empty text loads nothing.
    void navigate(const QString& address);

signals:
    void downloadBegin();
    void downloadComplete();
    void titleChange(const QString& title);
    void statusTextChange(const QString& text);
    // The left mouse button was pressed inside the page.
    void pagePressed();
    // A drag ended in this page's hooked document; href is empty when no link was dragged.
    void linkDragged(const QString& href, int token);
    // The page asks for a new window; a receiver may open it in a page of its choice.
    void newWindowRequested(QWebEngineNewWindowRequest& request);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchChild(QObject* child);
};

}  // namespace qg::shell
