/*
 * Builds the source text of a call into the page script library and reads its answer back. The
 * module and function names become JSON string literals, the arguments one array literal, and the
 * dispatcher's map answer becomes a ScriptResult. Module and outcome names come from switches over
 * every enumerator.
 */
#include "shell/script_call.h"

#include <QJsonDocument>
#include <QVariantMap>

namespace qg::shell {

namespace {

bool isIdentifierStart(QChar c) {
    // ASCII only: letters outside a–z and A–Z are refused, even ones that JavaScript accepts in
    // identifiers.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}

}  // namespace

QString scriptModuleName(ScriptModule module) {
    switch (module) {
        case ScriptModule::Core:
            return QStringLiteral("core");
        case ScriptModule::Hook:
            return QStringLiteral("hook");
        case ScriptModule::Forms:
            return QStringLiteral("forms");
        case ScriptModule::Picker:
            return QStringLiteral("picker");
        case ScriptModule::Posting:
            return QStringLiteral("posting");
        case ScriptModule::Accounts:
            return QStringLiteral("accounts");
        case ScriptModule::Recorder:
            return QStringLiteral("recorder");
    }
    return {};
}

bool isScriptIdentifier(const QString& text) {
    // The first character is checked on its own because a digit may follow but not lead: "a1"
    // passes and "1a" fails.
    if (text.isEmpty() || !isIdentifierStart(text.front())) {
        return false;
    }
    for (QChar c : text) {
        if (!isIdentifierStart(c) && !(c >= u'0' && c <= u'9')) {
            return false;
        }
    }
    return true;
}

QString scriptLiteral(const QJsonValue& value) {
    // QJsonDocument holds only arrays and objects: encode a one-element array and take its element.
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // Drops the brackets of the one-element array, so ["x"] becomes "x".
    text = text.mid(1, text.size() - 2);
    // JSON lets these two separators stand raw in strings, but JavaScript before ES2019 ends a
    // string literal at them, so they are escaped.
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

QString scriptSource(const ScriptCall& call) {
    // The arguments travel as one array literal; the dispatcher looks the function up by name in its own
    // frozen module, so a name can only ever select one of the library's functions.
    return QStringLiteral(
               "(typeof qg === 'object' && qg !== null) ? qg.call(%1, %2, %3) "
               ": {ok: false, error: 'the page script library is missing'}")
        .arg(scriptLiteral(scriptModuleName(call.module)), scriptLiteral(call.function),
             scriptLiteral(call.arguments));
}

ScriptResult scriptResultFromAnswer(const QVariant& answer) {
    // Any non-map answer, including the empty value of a departing document, reads as PageGone.
    if (answer.typeId() != QMetaType::QVariantMap) {
        return {ScriptOutcome::PageGone, {}, {}};
    }
    const QVariantMap map = answer.toMap();
    // A missing ok reads as false, so such a map gives ScriptError with whatever error text it
    // carries.
    if (map.value(QStringLiteral("ok")).toBool()) {
        return {ScriptOutcome::Value, map.value(QStringLiteral("value")), {}};
    }
    return {ScriptOutcome::ScriptError, {}, map.value(QStringLiteral("error")).toString()};
}

const char* scriptOutcomeName(ScriptOutcome outcome) {
    switch (outcome) {
        case ScriptOutcome::Value:
            return "value";
        case ScriptOutcome::ScriptError:
            return "script error";
        case ScriptOutcome::TimedOut:
            return "timed out";
        case ScriptOutcome::PageGone:
            return "page gone";
        case ScriptOutcome::Navigated:
            return "navigated";
        case ScriptOutcome::Busy:
            return "busy";
        case ScriptOutcome::RendererCrashed:
            return "renderer crashed";
    }
    return "?";
}

}  // namespace qg::shell
