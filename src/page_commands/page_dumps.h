#pragma once

#include <QObject>
#include <QString>

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "shell/page.h"
#include "shell/script_call.h"

class QWidget;

namespace qg::shell {
class FileOpener;
}

namespace qg::page_commands {



// 网页源文件 and 网页cookie: the target page's markup or cookie text goes to 源文件.txt or Cookie.txt in the
// program folder (GBK, GB18030 where GBK lacks a character, replaced whole), which is then opened with the
// desktop's program for text files. A page without a document gives an empty file. Cookie.txt is the
// owner's alone.
class PageDumps : public QObject {
    Q_OBJECT
public:
    PageDumps(shell::PageProvider& pages, platform::Dialogs& dialogs, QWidget* dialogParent,
              shell::FileOpener& opener, QString folder, QObject* parent = nullptr);

    void dumpSource();
    void dumpCookie();

    static QString sourceFileName() { return QStringLiteral("源文件.txt"); }
    static QString cookieFileName() { return QStringLiteral("Cookie.txt"); }

private:
    void dump(const QString& function, const QString& fileName, platform::FileAccess access);

    shell::PageProvider& pages_;
    platform::Dialogs& dialogs_;
    QWidget* dialogParent_;
    shell::FileOpener& opener_;
    QString folder_;
};

}  // namespace qg::page_commands
