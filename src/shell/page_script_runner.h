#pragma once

#include <QString>

#include "shell/script_call.h"

class QWebEnginePage;

namespace qg::shell {

// Runs script in the application's script world of page's main frame (where the page script library
// lives) and waits for its result in a local event loop, at most timeoutMs; the window keeps responding
// meanwhile. The wait ends with the script's value, or at once when the page is destroyed, starts loading
// another document or loses its renderer, or when the time is up. A wait asked for while another one runs
// ends at once as Busy: nested waits would have to finish in the wrong order.
ScriptResult runScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs);

// Whether runScriptAndWait is waiting right now.
bool isWaitingForScript();

}  // namespace qg::shell
