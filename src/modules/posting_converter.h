#pragma once

#include <QString>
#include <QStringList>

#include "modules/current_module.h"
#include "shell/shell_context.h"

namespace qg::platform {
class Clipboard;
}

namespace qg::modules {

class RunnerInput;

// Posting mode's F10: on the forum post page in the right-hand browser, hands each picture of the post
// editor to the forum's attachment field and clicks the forum's insert link for it. The current module's
// forum type says which forum the page belongs to.
class PostingConverter {
public:
    static constexpr int kPauseMs = 100;
    // The longest wait for a pasted address to show in its field.
    static constexpr int kPasteWaitMs = 3000;

    PostingConverter(const shell::ShellContext& context, const CurrentModule& module,
                     platform::Clipboard& clipboard, RunnerInput& input);

    void convertAttachments();

private:
    struct Forum;

    void convert(shell::Page& page, const Forum& forum);
    // Puts picture n (1-based) into the focused attachment field: its address, or for a file input the
    // picture itself. Answers a line for the user when the picture could not be attached.
    QString handOverPicture(shell::Page& page, const Forum& forum, int n, bool fileInput);
    shell::ScriptResult call(shell::Page& page, const QString& function, const QJsonArray& arguments = {});

    shell::ShellContext context_;
    const CurrentModule& module_;
    platform::Clipboard& clipboard_;
    RunnerInput& input_;
};

}  // namespace qg::modules
