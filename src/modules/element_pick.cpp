/*
 * Turns the page script's answer about an element into the values the step editor fills.
 * fromAnswer checks the answer's shape, and pickFill chooses how to address the element and which
 * operation fits its tag, type and editability.
 */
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
        map.value(QStringLiteral("tagName")).toString(), map.value(QStringLiteral("type")).toString(),
        map.value(QStringLiteral("editable")).toBool()};
    // A map without tagName counts as no element, just as an answer that is not a map does.
    if (element.tagName.isEmpty()) {
        return std::nullopt;  // every element has a tag name
    }
    return element;
}

PickFill pickFill(const PickedElement& element) {
    PickFill fill;
    // The name wins over the id; an element with neither gets kind id and an empty identifier.
    if (!element.name.isEmpty()) {
        fill.identifierKind = QStringLiteral("name");
        fill.identifier = element.name;
    } else {
        fill.identifierKind = QStringLiteral("id");
        fill.identifier = element.id;
    }
    fill.tag = element.tagName;
    const QString tag = element.tagName.toLower();
    const QString type = element.type.toLower();
    // Input types that hold typed text (an input without a type is a text box).
    static const QStringList textTypes{"", "text", "password", "email", "search", "url", "tel", "number"};
    static const QStringList buttonTypes{"submit", "button", "image", "reset"};
    // The order of the checks decides: an input of type checkbox gets 选择 before the text check is
    // reached, and an A tag gets 点击.
    if (tag == QStringLiteral("select") || type == QStringLiteral("checkbox") ||
        type == QStringLiteral("radio")) {
        fill.operation = QStringLiteral("选择");
    } else if (buttonTypes.contains(type) || tag == QStringLiteral("a")) {
        fill.operation = QStringLiteral("点击");
    } else if (tag == QStringLiteral("textarea") ||
               (tag == QStringLiteral("input") && textTypes.contains(type)) || element.editable) {
        fill.operation = QStringLiteral("填写");
    } else if (tag != QStringLiteral("input") && tag != QStringLiteral("iframe") &&
               tag != QStringLiteral("frame") && tag != QStringLiteral("button")) {
        fill.unusableTag = element.tagName;
    }
    return fill;
}

}  // namespace qg::modules
