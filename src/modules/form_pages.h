#pragma once

#include <QString>
#include <optional>

#include "modules/form_module.h"
#include "shell/page.h"

// The page operations of the module runner: the form in the right-hand browser, the source page in the
// selected tab. Each one calls the forms module of the page script library with the step's texts as JSON
// arguments; a page that holds no document, or does not answer, makes the operation do nothing.
namespace qg::modules {

class FormPages {
public:
    explicit FormPages(shell::PageProvider& pages) : pages_(pages) {}

    // Whether the right-hand browser / the selected tab shows a document.
    bool hasForm() const;
    bool hasSource() const;

    // Copies the selection of the selected tab's page to the clipboard.
    void copySelection();
    // The selected tab's HTML; nothing when it cannot be read.
    std::optional<QString> sourceHtml();

    // The step's element in the right-hand page (tag, identifierKind, identifier); each answers whether
    // an element was found.
    bool focusTarget(const ModuleStep& step);
    bool clickTarget(const ModuleStep& step);
    bool selectTarget(const ModuleStep& step);
    // The right-hand browser pastes the clipboard into its focused element.
    void pasteIntoRightBrowser();
    // Whether the paste into the element focused last has reached the page.
    bool pasteSeen();

private:
    shell::Page* form() const;
    shell::Page* source() const;
    bool callOnForm(const QString& function, const ModuleStep& step, bool withValue);

    shell::PageProvider& pages_;
};

}  // namespace qg::modules
