#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class QWebEnginePage;

namespace qg::shell {

inline constexpr int kDefaultScriptWaitMs = 3000;

// Runs script in the application's script world of page (where the page script library lives) and waits
// for its result in a local event loop, at most timeoutMs; the window keeps responding meanwhile.
// Nothing comes back when the time is up, when the page is destroyed or starts loading another document
// meanwhile, or when a wait is already running (nested waits would have to finish in the wrong order).
std::optional<QVariant> runScriptAndWait(QWebEnginePage* page, const QString& script,
                                         int timeoutMs = kDefaultScriptWaitMs);

// Whether runScriptAndWait is waiting right now.
bool isWaitingForScript();

}  // namespace qg::shell
