#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// Script source for calls into the page script library. Every value goes in JSON-encoded, so no text from
// a page, a setting or the user can change what the script does.
namespace qg::shell {

// A JavaScript literal for the value (JSON, with U+2028 and U+2029 escaped as well).
QString scriptLiteral(const QJsonValue& value);

// "function(arg1, arg2, ...)" with each argument a literal; function is one of the program's own names.
QString scriptCall(const QString& function, const QJsonArray& arguments = {});

}  // namespace qg::shell
