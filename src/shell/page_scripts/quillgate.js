// Quillgate's page script library. It runs in the application's own script world at document creation, so
// the page can neither see nor change it. The program calls the functions of window.qg by name; values come
// in JSON-encoded. Events go back through the web channel object "qgBridge".
(function () {
    'use strict';
    if (window.qg) {
        return;
    }

    let hookToken = 0;
    let bridge = null;
    const waiting = [];

    function sendDragEnd(href, token) {
        if (bridge) {
            bridge.dragEnded(href, token);
        } else {
            waiting.push([href, token]);
        }
    }

    if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.qgBridge || null;
            if (bridge) {
                waiting.splice(0).forEach(function (entry) {
                    bridge.dragEnded(entry[0], entry[1]);
                });
            }
        });
    }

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

    document.addEventListener('dragend', function (event) {
        if (hookToken !== 0) {
            sendDragEnd(draggedHref(event.target), hookToken);
        }
    }, true);

    window.qg = Object.freeze({
        // Hooks this document under token: from now on its dragged links are reported with that token.
        // A page with frames is not hooked; the answer says whether the hook took.
        hook: function (token) {
            if (window.frames.length > 0) {
                return false;
            }
            hookToken = token;
            return true;
        },
        frameCount: function () {
            return window.frames.length;
        },
    });
})();
