#include "shell/page_dumps.h"

#include "common/gbk_text.h"
#include "platform/atomic_file.h"
#include "shell/file_opener.h"

namespace qg::shell {

PageDumps::PageDumps(PageProvider& pages, platform::Dialogs& dialogs, QWidget* dialogParent,
                     FileOpener& opener, QString folder, QObject* parent)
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
    if (Page* page = pages_.targetPage()) {
        // Whatever keeps the page from answering (no document, a download, a crashed renderer) reads as
        // an empty text.
        const ScriptResult result = page->callScriptAndWait(ScriptCall{ScriptModule::Core, function, {}});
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

}  // namespace qg::shell
