#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QWebEngineProfile>
#include <memory>

class QAction;
class QWebEnginePage;

namespace qg::page_commands {

class OfflineInterceptor;

// 脱机工作: while on, the profile's network requests are refused, so a new address is never asked of a
// server; pages already shown stay. A page that was refused shows a page of our own saying so and how to
// leave 脱机工作; leaving it opens those addresses again. The menu item's check mark is set from the state
// read back.
class OfflineMode : public QObject {
    Q_OBJECT
public:
    OfflineMode(QWebEngineProfile* profile, QAction* item, QObject* parent = nullptr);
    ~OfflineMode() override;

    bool isOffline() const;
    void toggle();
    // A page whose refused loads show the offline page.
    void watch(QWebEnginePage* page);
    // Another profile (an identity tab's) is offline with the first one.
    void addProfile(QWebEngineProfile* profile);

    // The page shown in place of address while offline.
    static QString offlinePageHtml(const QString& address);

private:
    QList<QPointer<QWebEngineProfile>> profiles_;
    QAction* item_;
    std::unique_ptr<OfflineInterceptor> interceptor_;  // installed on first use
    // Pages showing the offline page, with the address they were refused.
    QList<QPair<QPointer<QWebEnginePage>, QUrl>> refused_;
};

}  // namespace qg::page_commands
