// Quillgate's page script library, hook module: reports links dragged out of a hooked document.
(function () {
    'use strict';
    if (!window.qg || window.parent !== window) {
        return;  // only a top-level document is ever hooked
    }

    let hookToken = 0;

    // The address of a dragged link: the link that holds the drag's source, or empty text when the source
    // is not inside a link (plain text, a picture without a link).
    function draggedHref(target) {
        let node = target;
        if (node && node.nodeType !== Node.ELEMENT_NODE) {
            node = node.parentElement;
        }
        if (!node || typeof node.closest !== 'function') {
            return '';
        }
        const link = node.closest('a[href], area[href]');
        return link ? String(link.href) : '';
    }

    document.addEventListener('dragend', qg.guard('hook.dragend', function (event) {
        if (hookToken !== 0) {
            qg.send('hook', 'dragEnded', [draggedHref(event.target), hookToken]);
        }
    }), true);

    qg.define('hook', {
        // Hooks this document under token: from now on its dragged links are reported with that token.
        // A page with frames is not hooked; the answer says whether the hook took.
        hook: function (token) {
            if (window.frames.length > 0) {
                return false;
            }
            hookToken = token;
            return true;
        },
    });
})();
