#pragma once

#include <QObject>
#include <QPointer>
#include <QWebEngineProfile>
#include <memory>

class QAction;

namespace qg::shell {

class OfflineInterceptor;

// 脱机工作: while on, the profile's network requests are refused, so a new address is never asked of a
// server; pages already shown stay. The menu item's check mark is set from the state read back.
class OfflineMode : public QObject {
    Q_OBJECT
public:
    OfflineMode(QWebEngineProfile* profile, QAction* item, QObject* parent = nullptr);
    ~OfflineMode() override;

    bool isOffline() const;
    void toggle();

private:
    QPointer<QWebEngineProfile> profile_;
    QAction* item_;
    std::unique_ptr<OfflineInterceptor> interceptor_;  // installed on first use
};

}  // namespace qg::shell
