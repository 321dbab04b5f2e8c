#include "shell/script_call.h"

#include <QJsonDocument>

namespace qg::shell {

QString scriptLiteral(const QJsonValue& value) {
    // QJsonDocument holds only arrays and objects: encode a one-element array and take its element.
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2);
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

QString scriptCall(const QString& function, const QJsonArray& arguments) {
    QStringList literals;
    for (const QJsonValue& argument : arguments) {
        literals.append(scriptLiteral(argument));
    }
    return function + u'(' + literals.join(QStringLiteral(", ")) + u')';
}

}  // namespace qg::shell
