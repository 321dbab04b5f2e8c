#include "page_commands/page_dumps.h"

#include "common/gbk_text.h"
#include "shell/file_opener.h"
#include "platform/atomic_file.h"

namespace qg::page_commands {

PageDumps::PageDumps(shell::PageProvider& pages, platform::Dialogs& dialogs, QWidget* dialogParent,
                     shell::FileOpener& opener, QString folder, QObject* parent)
    : QObject(parent),
      pages_(pages),
      dialogs_(dialogs),
      dialogParent_(dialogParent),
      opener_(opener),
      folder_(std::move(folder)) {}

void PageDumps::dumpSource() {
    dump(QStringLiteral("outerHtml"), sourceFileName(), platform::FileAccess::Usual);
}

void PageDumps::dumpCookie() {
    // The page's cookies may carry its logins: for the owner's eyes alone, like the shared jar.
    dump(QStringLiteral("cookieText"), cookieFileName(), platform::FileAccess::OwnerOnly);
}

void PageDumps::dump(const QString& function, const QString& fileName, platform::FileAccess access) {
    QString text;
    if (shell::Page* page = pages_.targetPage()) {
        // Whatever keeps the page from answering (no document, a download, a crashed renderer) reads as
        // an empty text.
        const shell::ScriptResult result =
            page->callScriptAndWait(shell::ScriptCall{shell::ScriptModule::Core, function, {}});
        if (result.hasValue()) {
            text = result.value.toString();
        }
    }
    const QString path = folder_ + u'/' + fileName;
    if (!platform::writeFileAtomically(path, text::toGbk(text), access)) {
        platform::showMessage(dialogs_, dialogParent_, QStringLiteral("操作失败"));
        return;
    }
    opener_.open(path);
}

}  // namespace qg::page_commands
