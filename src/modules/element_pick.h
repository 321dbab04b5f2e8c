#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// What the step editor takes from the element that the picker points at.
namespace qg::modules {

// The element's properties as the page reports them.
struct PickedElement {
    QString name;
    QString id;
    QString tagName;
    QString type;
    bool editable = false;  // its content can be edited (contenteditable, or the frame of a rich editor)

    // From the page script's answer {name, id, tagName, type, editable}; nothing when no element was found
    // (the point is outside the document) or the answer is not such an object.
    static std::optional<PickedElement> fromAnswer(const QVariant& answer);
};

// The editor's controls that a picked element fills: how to find it, its tag and, for some kinds of
// element, the operation: 填写 for text fields and editable bodies, 选择 for lists, check boxes and radio
// buttons, 点击 for buttons and links. The value and the regular expressions are never touched.
struct PickFill {
    QString identifierKind;  // "name" when the element has a name, else "id"
    QString identifier;
    QString tag;                       // as the page reports it
    std::optional<QString> operation;  // "填写", "选择" or "点击"; nothing leaves the operation as it was
    // The tag of an element that no step can fill, click or select (a LABEL, a DIV); empty for the others.
    QString unusableTag;

    bool operator==(const PickFill&) const = default;
};
PickFill pickFill(const PickedElement& element);

}  // namespace qg::modules
