// Quillgate's page script library, recorder module: while the program records, reports what the user does
// in the document and in its same-origin frames: the text a field holds after each change, the option
// chosen in a list, a box ticked or cleared, a button or link clicked. Each report names the element as the
// picker does (name, id, tag name); only the user's own actions count, not what page scripts do.
(function () {
    'use strict';
    if (!window.qg) {
        return;
    }

    let on = false;  // the top document's switch; frames read it through the top document's library

    function recording() {
        if (window.parent === window) {
            return on;
        }
        try {
            const top = window.top.qg;
            const answer = top ? top.call('recorder', 'isOn', []) : null;
            return Boolean(answer && answer.ok && answer.value === true);
        } catch (error) {
            return false;  // a frame below another origin: out of reach, not recorded
        }
    }

    function text(value) {
        return typeof value === 'string' ? value : '';
    }

    function report(operation, element, value) {
        qg.send('recorder', 'action', [operation, text(element.getAttribute('name')),
            text(element.getAttribute('id')), text(element.tagName), String(value)]);
    }

    const textTypes = ['', 'text', 'password', 'email', 'search', 'url', 'tel', 'number'];
    const buttonTypes = ['submit', 'button', 'image', 'reset'];

    function typeOf(element) {
        return String(element.type || '').toLowerCase();
    }

    function elementOf(node) {
        return node && node.nodeType !== Node.ELEMENT_NODE ? node.parentElement : node;
    }

    // The frame element of this document when the document is a rich editor: a step names the frame.
    function editorFrame() {
        const editable = document.designMode === 'on' || (document.body && document.body.isContentEditable);
        if (!editable || window.parent === window) {
            return null;
        }
        try {
            return window.frameElement;
        } catch (error) {
            return null;
        }
    }

    document.addEventListener('input', qg.guard('recorder.input', function (event) {
        const target = elementOf(event.target);
        if (!event.isTrusted || !target || !recording()) {
            return;
        }
        const tag = String(target.tagName).toUpperCase();
        if (tag === 'TEXTAREA' || (tag === 'INPUT' && textTypes.indexOf(typeOf(target)) >= 0)) {
            report('fill', target, target.value);
            return;
        }
        const frame = editorFrame();
        if (frame) {
            report('fill', frame, document.body.innerText);
            return;
        }
        if (target.isContentEditable) {
            let host = target;
            while (host.parentElement && host.parentElement.isContentEditable) {
                host = host.parentElement;
            }
            report('fill', host, host.innerText);
        }
    }), true);

    document.addEventListener('change', qg.guard('recorder.change', function (event) {
        const target = elementOf(event.target);
        if (!event.isTrusted || !target || !recording()) {
            return;
        }
        const tag = String(target.tagName).toUpperCase();
        if (tag === 'SELECT') {
            report('select', target, target.selectedIndex);
        } else if (tag === 'INPUT' && (typeOf(target) === 'checkbox' || typeOf(target) === 'radio')) {
            report(target.checked ? 'tick' : 'untick', target, '');
        }
    }), true);

    document.addEventListener('click', qg.guard('recorder.click', function (event) {
        const target = elementOf(event.target);
        if (!event.isTrusted || !target || typeof target.closest !== 'function' || !recording()) {
            return;
        }
        const clicked = target.closest('button, input, a[href], area[href]');
        if (!clicked) {
            return;
        }
        const tag = String(clicked.tagName).toUpperCase();
        if (tag === 'INPUT' && buttonTypes.indexOf(typeOf(clicked)) < 0) {
            return;  // fields and boxes are recorded by what they end up holding
        }
        report('click', clicked, '');
    }), true);

    qg.define('recorder', {
        // Switches recording on or off for this document and its same-origin frames.
        start: function () {
            on = true;
            return true;
        },
        stop: function () {
            on = false;
            return true;
        },
        isOn: function () {
            return on;
        },
    });
})();
