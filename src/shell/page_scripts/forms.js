// Quillgate's page script library, forms module: finds, focuses, clicks and selects the elements that the
// steps of a form-fill module name, and reads what the runner copies out of pages.
(function() {
'use strict';
if (!window.qg) {
    return;
}

function containsIgnoringCase(text, part) {
    return String(text).toLowerCase().indexOf(String(part).toLowerCase()) >= 0;
}

// The elements of this tag in document order, as the body's collection lists them (a frameset document
// has the frameset as its body): first this document's, then those of each same-origin frame, depth first,
// so that a step names a field inside a frame as it names one outside. An empty tag names no element.
function elementsByTag(tag) {
    if (typeof tag !== 'string' || tag === '') {
        return [];
    }
    let found = [];
    qg.documents().forEach(function(doc) {
        const root = doc.body || doc.documentElement;
        if (root) {
            found = found.concat(Array.prototype.slice.call(root.getElementsByTagName(tag)));
        }
    });
    return found;
}

// The element's property named kind, read as text; an attribute of that name where there is no such
// property, and empty text where there is neither.
function propertyText(element, kind) {
    const value = element[kind];
    if (value !== undefined && value !== null) {
        return String(value);
    }
    const attribute = element.getAttribute(kind);
    return attribute === null ? '' : attribute;
}

// An empty kind names no property, so it identifies nothing; an empty identifier is contained in every
// property.
function identifies(element, kind, identifier) {
    return typeof kind === 'string' && kind !== '' &&
        containsIgnoringCase(propertyText(element, kind), String(identifier));
}

function firstIdentified(tag, kind, identifier) {
    const list = elementsByTag(tag);
    for (let i = 0; i < list.length; ++i) {
        if (identifies(list[i], kind, identifier)) {
            return list[i];
        }
    }
    return null;
}

// A fill replaces what a text field holds: its whole content is selected, so the paste takes its place. A
// rich editor's body is left as it is, and the paste goes in at its caret.
function selectFieldContent(element) {
    const tag = String(element.tagName || '').toUpperCase();
    if ((tag === 'INPUT' || tag === 'TEXTAREA') && typeof element.select === 'function') {
        try {
            element.select();
        } catch (e) {
            // an input type without a text selection (a check box): nothing to replace
        }
    }
}

// Sets the option index of a SELECT and ticks a radio button or check box, as a 选择 step does; answers
// whether anything changed.
function selectElement(element, tag, value) {
    let changed = false;
    if ('SELECT'.indexOf(String(tag).toUpperCase()) >= 0 && /^\s*-?\d+\s*$/.test(String(value))) {
        const index = parseInt(value, 10);
        changed = element.selectedIndex !== index;
        element.selectedIndex = index;
    }
    const type = String(element.type || '');
    if (type !== '' &&
        ('RADIO'.indexOf(type.toUpperCase()) >= 0 || 'CHECKBOX'.indexOf(type.toUpperCase()) >= 0)) {
        changed = changed || !element.checked;
        element.checked = true;
    }
    return changed;
}

// Tells the page's own scripts about a value set by a step, as typing or choosing would.
function announceChange(element, typed) {
    if (typed) {
        element.dispatchEvent(new Event('input', {bubbles: true}));
    }
    element.dispatchEvent(new Event('change', {bubbles: true}));
}

// Puts value into an element as its whole content, without the clipboard: a text field's value, an
// editable body's text, or, for the frame tags, the editable body of the frame's document. Answers whether
// the element was there.
function fillTarget(tag, kind, identifier, value) {
    const frameRule = typeof tag === 'string' && tag !== '' && 'IFRAME'.indexOf(tag.toUpperCase()) >= 0;
    const list = elementsByTag(tag);
    for (let i = 0; i < list.length; ++i) {
        const element = list[i];
        if (frameRule && (identifier === '' || identifies(element, kind, identifier))) {
            const doc = qg.frameDocument(element);
            if (doc && doc.body) {
                doc.body.innerText = value;
                announceChange(doc.body, true);
            }
            return true;
        }
        if (!frameRule && identifies(element, kind, identifier)) {
            const elementTag = String(element.tagName || '').toUpperCase();
            if (elementTag === 'INPUT' || elementTag === 'TEXTAREA' || elementTag === 'SELECT') {
                element.value = value;
                announceChange(element, elementTag !== 'SELECT');
            } else if (element.isContentEditable) {
                element.innerText = value;
                announceChange(element, true);
            } else if ('value' in element) {
                element.value = value;
                announceChange(element, true);
            }
            return true;
        }
    }
    return false;
}

// Whether a paste reached the document that holds the focus since the target was last focused: the
// clipboard has been read once the paste event has gone out.
let pasteSeen = false;
function watchPaste(doc) {
    pasteSeen = false;
    if (doc && !doc.qgPasteWatched) {
        doc.qgPasteWatched = true;
        doc.addEventListener('paste', function() { pasteSeen = true; }, true);
    }
}

qg.define('forms', {
    // The page's HTML as the document holds it now.
    documentHtml: function() { return document.documentElement ? document.documentElement.outerHTML : ''; },

    // Focuses the first element of tag whose property kind contains identifier. For the frame tags
    // (any part of the word IFRAME) the frame's window takes the focus, and an empty identifier takes
    // the first frame whatever its properties. Answers whether something took the focus.
    focusTarget: function(tag, kind, identifier) {
        const frameRule = typeof tag === 'string' && tag !== '' && 'IFRAME'.indexOf(tag.toUpperCase()) >= 0;
        const list = elementsByTag(tag);
        for (let i = 0; i < list.length; ++i) {
            const element = list[i];
            if (frameRule && (identifier === '' || identifies(element, kind, identifier))) {
                if (element.contentWindow) {
                    element.contentWindow.focus();
                    // An editor frame takes a paste only once its editable body has the focus.
                    const doc = qg.frameDocument(element);
                    if (doc && doc.body && (doc.designMode === 'on' || doc.body.isContentEditable)) {
                        doc.body.focus();
                    }
                    watchPaste(doc);
                } else {
                    element.focus();  // a tag such as A that only the word matches: no frame to focus
                    watchPaste(document);
                }
                return true;
            }
            if (!frameRule && identifies(element, kind, identifier)) {
                element.focus();
                selectFieldContent(element);
                watchPaste(element.ownerDocument);
                return true;
            }
        }
        return false;
    },

    // Whether the paste into the element focused last has happened.
    pasteSeen: function() { return pasteSeen; },

    clickTarget: function(tag, kind, identifier) {
        const element = firstIdentified(tag, kind, identifier);
        if (!element) {
            return false;
        }
        element.click();
        return true;
    },

    // Sets the option index of a SELECT (value is its 0-based index as decimal text) and ticks a radio
    // button or check box; never clears one. Answers whether an element was found.
    selectTarget: function(tag, kind, identifier, value) {
        const element = firstIdentified(tag, kind, identifier);
        if (!element) {
            return false;
        }
        selectElement(element, tag, value);
        return true;
    },

    // Performs a row of steps, each [operation, value, kind, identifier, tag] with operation "fill",
    // "click", "select" or empty (passed over), in order, without the clipboard. Ends at the first step
    // whose element is not there: {performed: number of steps performed, missing: its index, or -1}.
    performSteps: function(steps) {
        const list = Array.isArray(steps) ? steps : [];
        for (let i = 0; i < list.length; ++i) {
            const step = Array.isArray(list[i]) ? list[i].map(String) : [];
            const operation = step[0], value = step[1], kind = step[2], identifier = step[3], tag = step[4];
            let found = true;
            if (operation === 'fill') {
                found = fillTarget(tag, kind, identifier, value);
            } else if (operation === 'click') {
                const element = firstIdentified(tag, kind, identifier);
                found = element !== null;
                if (found) {
                    element.click();
                }
            } else if (operation === 'select') {
                const element = firstIdentified(tag, kind, identifier);
                found = element !== null;
                if (found && selectElement(element, tag, value)) {
                    announceChange(element, false);
                }
            }
            if (!found) {
                return {performed: i, missing: i};
            }
        }
        return {performed: list.length, missing: -1};
    },

    // The body of this document as rendered: its HTML and its text as a reader sees it, with the
    // document's address and load state, so the caller can tell which document answered.
    renderedBody: function() {
        const body = document.body;
        return {
            url: String(document.URL),
            ready: String(document.readyState),
            html: body ? body.innerHTML : '',
            text: body ? body.innerText : '',
        };
    },
});
})();
