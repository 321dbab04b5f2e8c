#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <QTimer>

// Stores the cookies of replies in the shared cookie jar without holding up the thread it lives on (the
// scanner's window thread): when another program holds the jar's lock, the cookies wait here, in the order
// they came, and are tried again from a timer until the lock is free. The lock is still taken for every
// write, so two scanners never drop each other's cookies.
namespace qg::platform {

class CookieJarMerger : public QObject {
    Q_OBJECT
public:
    explicit CookieJarMerger(QObject* parent = nullptr);
    // Cookies still waiting get one last, bounded wait for the lock: later there is nobody to retry them.
    ~CookieJarMerger() override;

    // Stores the cookies a reply from host set (see storeCookiesInJar) at once when the jar is free and
    // nothing waits before them; otherwise they wait their turn.
    void merge(const QString& jarPath, const QString& host, const QList<QNetworkCookie>& cookies);

    qsizetype pendingCount() const { return pending_.size(); }

signals:
    // One merge has ended: written, or given up on because the jar could not be written.
    void merged(bool stored);

private:
    struct Pending {
        QString jarPath;
        QString host;
        QList<QNetworkCookie> cookies;
    };

    void storePending();

    QList<Pending> pending_;
    QTimer retryTimer_;
};

}  // namespace qg::platform
