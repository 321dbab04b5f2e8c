#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

// Calls into the page script library. A call names one of the library's modules and one of its functions
// by identifier; every value goes in JSON-encoded, so no text from a page, a setting or the user can change
// what the script does.
namespace qg::shell {

// The modules of the page script library, each filled by its own script file.
enum class ScriptModule { Core, Hook, Forms, Picker, Posting, Accounts, Recorder };

// The module's name in the page ("core", "hook", ...).
QString scriptModuleName(ScriptModule module);

// Whether text is a plain identifier: a letter, "_" or "$", then letters, digits, "_" or "$" (ASCII only).
bool isScriptIdentifier(const QString& text);

struct ScriptCall {
    ScriptModule module = ScriptModule::Core;
    QString function;
    QJsonArray arguments;

    bool isValid() const { return isScriptIdentifier(function); }
};

// A JavaScript literal for the value (JSON, with U+2028 and U+2029 escaped as well).
QString scriptLiteral(const QJsonValue& value);

// The script source of a valid call: the library's dispatcher with module, function and arguments as
// literals. When the library is missing in the document the script answers like an unknown module.
QString scriptSource(const ScriptCall& call);

// How a call into a page ended.
enum class ScriptOutcome {
    Value,            // the function ran; value holds what it returned
    ScriptError,      // refused (no such module or function, invalid name) or the function threw
    TimedOut,         // no answer within the time limit
    PageGone,         // the page was destroyed before it answered
    Navigated,        // the page began loading another document before it answered
    Busy,             // another wait was running: waits do not nest
    RendererCrashed,  // the page's renderer process ended
};

struct ScriptResult {
    ScriptOutcome outcome = ScriptOutcome::TimedOut;
    QVariant value;  // the function's result for Value
    QString error;   // the reason for ScriptError

    bool hasValue() const { return outcome == ScriptOutcome::Value; }
};

// Reads the dispatcher's answer ({ok: true, value} or {ok: false, error}); anything else means that the
// document went away while the call was under way.
ScriptResult scriptResultFromAnswer(const QVariant& answer);

// A readable name of the outcome, for messages and test output.
const char* scriptOutcomeName(ScriptOutcome outcome);

}  // namespace qg::shell
