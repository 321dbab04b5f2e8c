/*
 * Fills a MessageRequest with no check box from the arguments and returns the answer of the given
 * Dialogs implementation.
 */
#include "platform/dialogs.h"

namespace qg::platform {

MessageAnswer showMessage(Dialogs& dialogs, QWidget* parent, const QString& text, const QString& title,
                          MessageButtons buttons, MessageIcon icon) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.icon = icon;
    return dialogs.showMessage(parent, request);
}

}  // namespace qg::platform
