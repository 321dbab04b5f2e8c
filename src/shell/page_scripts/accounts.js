// Quillgate's page script library, accounts module: the document's domain and cookies for the account
// toolbar. Cookie pieces arrive as values, never as script text.
(function () {
    'use strict';
    if (!window.qg) {
        return;
    }

    // Whether the document now shows piece among its cookies: a piece the browser refused (a bad name, a
    // value it does not take) is not there.
    function shows(piece) {
        return String(document.cookie).split(/;\s*/).indexOf(piece) >= 0;
    }

    qg.define('accounts', {
        pageState: function () {
            // A document without an origin of its own (about:blank, data:, a sandbox) has no cookies to
            // read: reading them throws.
            let cookie = '';
            try {
                cookie = String(document.cookie || '');
            } catch (e) {
                cookie = '';
            }
            return {domain: String(document.domain || ''), cookie: cookie};
        },
        // Sets each piece ("name=value") as one cookie of this document, each on its own: a piece that the
        // page refuses does not stop the next. The answer says, piece by piece, whether it took.
        setCookies: function (pieces) {
            if (!Array.isArray(pieces)) {
                return [];
            }
            return pieces.map(function (piece) {
                const text = String(piece);
                try {
                    document.cookie = text;
                    return shows(text);
                } catch (error) {
                    return false;
                }
            });
        },
    });
})();
