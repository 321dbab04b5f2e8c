// Quillgate's page script library, posting module: walks the pictures of a forum's post editor and hands
// each one to the forum's attachment field and insert link.
(function() {
'use strict';
if (!window.qg || window.parent !== window) {
    return;  // the program works on the post page itself; the editor is one of its frames
}

function containsIgnoringCase(text, part) {
    return String(text).toLowerCase().indexOf(String(part).toLowerCase()) >= 0;
}

function bodyElements(tag) {
    const root = document.body || document.documentElement;
    return root ? Array.prototype.slice.call(root.getElementsByTagName(tag)) : [];
}

// The post editor's frame: discuz names it posteditor_iframe, phpwind's is the page's first frame.
function editorFrame(forum) {
    const frames = bodyElements('IFRAME');
    if (forum === 'phpwind') {
        return frames.length > 0 ? frames[0] : null;
    }
    if (forum === 'discuz') {
        for (let i = 0; i < frames.length; ++i) {
            if (containsIgnoringCase(frames[i].id, 'posteditor_iframe')) {
                return frames[i];
            }
        }
    }
    return null;
}

function editorDocument(forum) {
    const frame = editorFrame(forum);
    return frame ? qg.frameDocument(frame) : null;
}

// The editor's pictures are read afresh on every call: the pictures before may have changed it.
function picture(forum, index) {
    const doc = editorDocument(forum);
    if (!doc) {
        return null;
    }
    const root = doc.body || doc.documentElement;
    const pictures = root ? root.getElementsByTagName('IMG') : [];
    return index >= 0 && index < pictures.length ? pictures[index] : null;
}

function fileFromBase64(base64, name, type) {
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
        bytes[i] = binary.charCodeAt(i);
    }
    return new File([bytes], name, {type: type});
}

qg.define('posting', {
    // The number of pictures in the editor now; -1 when the page has no editor within reach.
    pictureCount: function(forum) {
        const doc = editorDocument(forum);
        if (!doc) {
            return -1;
        }
        const root = doc.body || doc.documentElement;
        return root ? root.getElementsByTagName('IMG').length : 0;
    },

    // discuz's own preparation of its attachment row, run in the page's world where its variable aid
    // lives. A page script that fails (no aid, no such row) reports to the page's console only.
    runDiscuzPreparation: function() {
        const script = document.createElement('script');
        script.textContent = 'document.all(\'attach_\' + (aid-1)).unselectable=\'off\';';
        (document.head || document.documentElement).appendChild(script);
        script.remove();
        return true;
    },

    // Focuses every INPUT whose id contains text, in document order, so the last one keeps the focus.
    // Answers how many there were and whether the focused one is a file input.
    focusAttachmentInput: function(text) {
        let count = 0;
        let last = null;
        bodyElements('INPUT').forEach(function(input) {
            if (containsIgnoringCase(input.id, text)) {
                input.focus();
                last = input;
                ++count;
            }
        });
        return {count: count, file: last !== null && String(last.type).toLowerCase() === 'file'};
    },

    // The value of the focused field (empty for anything else), to tell when a paste has arrived.
    focusedValue: function() {
        const focused = document.activeElement;
        return focused && typeof focused.value === 'string' ? focused.value : '';
    },

    // The address of picture index (0-based) of the editor, resolved; empty when there is none.
    pictureSource: function(forum, index) {
        const found = picture(forum, index);
        return found ? String(found.src || '') : '';
    },

    // Makes picture index the editor's selection.
    selectPicture: function(forum, index) {
        const found = picture(forum, index);
        if (!found) {
            return false;
        }
        const doc = found.ownerDocument;
        const range = doc.createRange();
        range.selectNode(found);
        const selection = doc.defaultView.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return true;
    },

    // Deletes the editor's selection, as the editor's own Delete command does.
    deleteSelection: function(forum) {
        const doc = editorDocument(forum);
        return doc ? doc.execCommand('delete', false, null) : false;
    },

    // Clicks the n-th (1-based) link of the page whose text contains text. Answers whether there was one.
    clickInsertLink: function(text, n) {
        let seen = 0;
        const links = bodyElements('A');
        for (let i = 0; i < links.length; ++i) {
            if (containsIgnoringCase(links[i].innerText, text) && ++seen === n) {
                links[i].click();
                return true;
            }
        }
        return false;
    },

    // Puts a file into the focused file input, as if the user had chosen it, and tells the page.
    attachToFocusedInput: function(base64, name, type) {
        const input = document.activeElement;
        if (!input || input.tagName !== 'INPUT' || String(input.type).toLowerCase() !== 'file') {
            return false;
        }
        const transfer = new DataTransfer();
        transfer.items.add(fileFromBase64(base64, name, type));
        input.files = transfer.files;
        input.dispatchEvent(new Event('input', {bubbles: true}));
        input.dispatchEvent(new Event('change', {bubbles: true}));
        return true;
    },
});
})();
