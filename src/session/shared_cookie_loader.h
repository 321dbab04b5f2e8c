#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class QWebEngineProfile;

namespace qg::session {

// Brings the cookies of the per-user jar (written by domain-scanner) into the profile without holding up
// the window: a jar of a heavy scanner user has hundreds of thousands of lines, whose reading alone takes a
// second and whose cookies, handed to the profile before its first page, keep that page waiting for
// seconds more. So the cookies of the hosts about to be opened go in at once, and the rest a slice per turn
// of the event loop once the first page is in.
class SharedCookieLoader : public QObject {
    Q_OBJECT
public:
    // A child of profile, which it serves; the jar file is read when first needed.
    SharedCookieLoader(QWebEngineProfile* profile, const QString& jarPath);

    // The loader of the profile; null when it has none.
    static SharedCookieLoader* of(QWebEngineProfile* profile);

    // At once: the jar's cookies for the hosts of these addresses and their parent domains.
    void loadFor(const QStringList& addresses);
    // Starts loading all of the jar, a slice per turn of the event loop; a second call does nothing.
    void loadRest();
    bool isDone() const { return done_; }

signals:
    // Every cookie of the jar is in the profile.
    void done();

private:
    void readJar();
    void loadSlice();

    QWebEngineProfile* profile_;
    QString jarPath_;
    bool jarRead_ = false;
    QByteArray jar_;
    qsizetype position_ = 0;
    QTimer* slices_;
    bool done_ = false;
};

}  // namespace qg::session
