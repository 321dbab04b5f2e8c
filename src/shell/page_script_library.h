#pragma once

#include <QList>
#include <QString>

class QWebEnginePage;

namespace qg::shell {

struct PageScript {
    QString name;
    QString source;
};

// Injects the page script library into every frame of page at document creation, in the application's own
// script world. Per page rather than per profile: a page whose renderer crashed gets the scripts of the
// profile no more, but its own ones again.
void installPageScripts(QWebEnginePage* page);

// The page script library's modules in injection order (the core module carries the web channel client).
QList<PageScript> pageScripts();

}  // namespace qg::shell
