// Quillgate's page script library, picker module: the element under a point of the view, for the step
// editor's element picker. Elements inside same-origin frames are found in their frame; over a cross-origin
// frame the frame element itself is the answer, since its document is out of reach.
(function () {
    'use strict';
    if (!window.qg || window.parent !== window) {
        return;  // the program asks the top document, which reaches into the frames itself
    }

    function text(value) {
        return typeof value === 'string' ? value : '';
    }

    function describe(element, editable) {
        return {
            name: text(element.getAttribute('name')),
            id: text(element.getAttribute('id')),
            tagName: text(element.tagName),
            type: text(element.type),
            editable: Boolean(editable || element.isContentEditable),
        };
    }

    // A rich editor's frame: its document is in design mode or its body can be edited.
    function isEditorDocument(doc) {
        return Boolean(doc && doc.body && (doc.designMode === 'on' || doc.body.isContentEditable));
    }

    function isFrame(element) {
        const tag = text(element.tagName).toUpperCase();
        return tag === 'IFRAME' || tag === 'FRAME';
    }

    // Where the frame's own document begins, in the coordinates of the frame element's document.
    function contentOrigin(frame) {
        const box = frame.getBoundingClientRect();
        const style = frame.ownerDocument.defaultView.getComputedStyle(frame);
        return {
            x: box.left + frame.clientLeft + (parseFloat(style.paddingLeft) || 0),
            y: box.top + frame.clientTop + (parseFloat(style.paddingTop) || 0),
        };
    }

    qg.define('picker', {
        // The element at (x, y) of the viewport in CSS pixels, {name, id, tagName, type, editable}; null
        // outside the document. Over a rich editor's frame, the frame element.
        elementAt: function (x, y) {
            if (typeof x !== 'number' || typeof y !== 'number' || !isFinite(x) || !isFinite(y)) {
                return null;
            }
            let element = document.elementFromPoint(x, y);
            while (element && isFrame(element)) {
                const inner = qg.frameDocument(element);
                if (!inner) {
                    break;
                }
                if (isEditorDocument(inner)) {
                    // A step reaches an editor's body through its frame: the frame is what it names.
                    return describe(element, true);
                }
                const origin = contentOrigin(element);
                const found = inner.elementFromPoint(x - origin.x, y - origin.y);
                if (!found) {
                    break;  // on the frame's border or scroll bar
                }
                x -= origin.x;
                y -= origin.y;
                element = found;
            }
            return element ? describe(element) : null;
        },
    });
})();
