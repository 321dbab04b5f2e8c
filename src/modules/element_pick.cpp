#include "modules/element_pick.h"

#include <QVariantMap>

namespace qg::modules {

std::optional<PickedElement> PickedElement::fromAnswer(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = answer.toMap();
    PickedElement element{
        map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("id")).toString(),
        map.value(QStringLiteral("tagName")).toString(), map.value(QStringLiteral("type")).toString()};
    if (element.tagName.isEmpty()) {
        return std::nullopt;  // every element has a tag name
    }
    return element;
}

PickFill pickFill(const PickedElement& element) {
    PickFill fill;
    if (!element.name.isEmpty()) {
        fill.identifierKind = QStringLiteral("name");
        fill.identifier = element.name;
    } else {
        fill.identifierKind = QStringLiteral("id");
        fill.identifier = element.id;
    }
    fill.tag = element.tagName;
    const QString type = element.type.toLower();
    if (element.tagName.toLower() == QStringLiteral("select") || type == QStringLiteral("checkbox") ||
        type == QStringLiteral("radio")) {
        fill.operation = QStringLiteral("选择");
    }
    if (type == QStringLiteral("submit")) {
        fill.operation = QStringLiteral("点击");
    }
    return fill;
}

}  // namespace qg::modules
