// Quillgate's page script library, core module. The library runs in the application's own script world at
// document creation, in every frame, so pages can neither see nor change it. It lives under one frozen
// namespace, window.qg: each module file fills its own module through qg.define, and the program calls a
// module's function by name through qg.call, with values JSON-encoded. Events go back through the web
// channel object "qgBridge" of the top frame.
//
// Frames: a module reaches the documents of same-origin frames through core.documents(). Cross-origin
// frames are out of reach: the library runs there too, but the program cannot call into them and their
// events are dropped.
(function () {
    'use strict';
    if (window.qg) {
        return;
    }

    const moduleNames = ['core', 'hook', 'forms', 'picker', 'posting', 'accounts', 'recorder'];
    const modules = Object.create(null);
    const hasOwn = Object.prototype.hasOwnProperty;

    // Our own faults go to the console behind a mark that the program makes up for each run, so that a
    // page cannot pass its own messages off as ours.
    const consoleMark = '@QG_CONSOLE_MARK@';

    function report(where, error) {
        const text = error && error.stack ? error.stack : String(error);
        console.error(consoleMark + where + ': ' + text);
    }

    function define(name, functions) {
        if (moduleNames.indexOf(name) < 0 || modules[name]) {
            report('define', 'module ' + name + ' refused');
            return;
        }
        const module = Object.create(null);
        Object.keys(functions).forEach(function (key) {
            if (typeof functions[key] === 'function') {
                module[key] = functions[key];
            }
        });
        modules[name] = Object.freeze(module);
    }

    // The program's one entry: {ok: true, value} or {ok: false, error}.
    function call(name, functionName, args) {
        const module = typeof name === 'string' && hasOwn.call(modules, name) ? modules[name] : null;
        if (!module) {
            return {ok: false, error: 'no module ' + String(name)};
        }
        if (typeof functionName !== 'string' || !hasOwn.call(module, functionName)) {
            return {ok: false, error: 'no function ' + String(name) + '.' + String(functionName)};
        }
        try {
            return {ok: true, value: module[functionName].apply(null, Array.isArray(args) ? args : [])};
        } catch (error) {
            report(name + '.' + functionName, error);
            return {ok: false, error: String(error && error.message ? error.message : error)};
        }
    }

    // Wraps an event listener of ours so that its faults are reported.
    function guard(where, listener) {
        return function (event) {
            try {
                return listener.call(this, event);
            } catch (error) {
                report(where, error);
                return undefined;
            }
        };
    }

    // The web channel lives in the top frame; a same-origin frame reports through its parent. The top frame
    // connects on its first report only: most documents never report, and connecting costs the page's
    // process and the program a round trip while the page loads.
    let bridge = null;
    let connecting = false;
    const queued = [];

    function parentLibrary() {
        try {
            if (window.parent !== window && window.parent.qg) {
                return window.parent.qg;
            }
        } catch (error) {
            // a cross-origin parent: out of reach
        }
        return null;
    }

    function connectBridge() {
        if (connecting || typeof QWebChannel !== 'function' || !window.qt || !qt.webChannelTransport) {
            return;
        }
        connecting = true;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.qgBridge || null;
            if (bridge) {
                queued.splice(0).forEach(function (message) {
                    bridge.report(message[0], message[1], message[2]);
                });
            }
        });
    }

    function send(module, event, args) {
        const message = [String(module), String(event), Array.isArray(args) ? args : []];
        if (bridge) {
            bridge.report(message[0], message[1], message[2]);
        } else if (window.parent !== window) {
            const parent = parentLibrary();
            if (parent) {
                parent.send(message[0], message[1], message[2]);
            }
        } else {
            queued.push(message);
            connectBridge();
        }
    }

    // The document of a frame element when it is of the same origin; null otherwise.
    function frameDocument(element) {
        try {
            return element.contentDocument || null;
        } catch (error) {
            return null;
        }
    }

    function frameElements(doc) {
        return Array.prototype.slice.call(doc.querySelectorAll('iframe, frame'));
    }

    // This document and the documents of every same-origin frame below it, depth first.
    function documents(root) {
        const found = [];
        (function walk(doc) {
            found.push(doc);
            frameElements(doc).forEach(function (element) {
                const inner = frameDocument(element);
                if (inner) {
                    walk(inner);
                }
            });
        })(root || document);
        return found;
    }

    window.qg = Object.freeze({
        define: define,
        call: call,
        guard: guard,
        report: report,
        send: send,
        documents: documents,
        frameDocument: frameDocument,
    });

    define('core', {
        ready: function () {
            return true;
        },
        // The document's markup and its cookie text, as the page dumps write them.
        outerHtml: function () {
            return document.documentElement ? String(document.documentElement.outerHTML) : '';
        },
        cookieText: function () {
            return String(document.cookie || '');
        },
        frameCount: function () {
            return window.frames.length;
        },
        // The addresses of this document and of every same-origin frame's document below it, depth first.
        documentUrls: function () {
            return documents().map(function (doc) {
                return String(doc.URL);
            });
        },
        // Every frame element below this document, depth first: its address and whether the library
        // reaches into it.
        frames: function () {
            const list = [];
            (function walk(doc) {
                frameElements(doc).forEach(function (element) {
                    const inner = frameDocument(element);
                    list.push({
                        src: String(element.src || ''),
                        reachable: inner !== null,
                        library: inner !== null && !!(element.contentWindow && element.contentWindow.qg),
                    });
                    if (inner) {
                        walk(inner);
                    }
                });
            })(document);
            return list;
        },
    });
})();
