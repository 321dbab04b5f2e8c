#include "platform/dialogs.h"

namespace qg::platform {

MessageAnswer showMessage(Dialogs& dialogs, QWidget* parent, const QString& text, const QString& title,
                          MessageButtons buttons, MessageIcon icon) {
    return dialogs.showMessage(parent, MessageRequest{text, title, buttons, icon});
}

}  // namespace qg::platform
