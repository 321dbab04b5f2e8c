// Runs in the page's own world, where the page's window.open lives: when the browser keeps a pop-up of
// the page from opening (window.open then gives null, as the page is told), the program hears of it so
// that the status bar can count them. Pages can send the same line themselves; it only moves the count.
(function () {
    'use strict';
    const open = window.open;
    const log = console.log.bind(console);
    window.open = function (...args) {
        const opened = Reflect.apply(open, window, args);
        if (opened === null) {
            log('@QG_POPUP_BLOCKED@');
        }
        return opened;
    };
})();
