#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// 工具 › 系统工具: the Windows tools of the menu and the programs that stand in for them on this desktop.
namespace qg::tools {

struct SystemTool {
    QString menuItem;        // the item's caption, e.g. "记事本"
    QString windowsCommand;  // what the item started on Windows, for the README and the reader
    QStringList candidates;  // programs that do the same job here, by preference; the first on PATH is used
};

// The one table of the system tools, in menu order.
const QList<SystemTool>& systemToolTable();

// The row of a menu item; nullptr for a caption that is not in the table.
const SystemTool* systemTool(const QString& menuItem);

// The full path of the first candidate found on PATH; empty text when none is installed.
QString findSystemTool(const SystemTool& tool);

// Starts programs without waiting for them; they outlive the browser.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// The real one: QProcess::startDetached.
class DetachedProgramStarter final : public ProgramStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

// Starts the tool's program. A tool that is not installed, or that fails to start, fails silently, as on
// Windows: the result (the program started, or empty text) is only for the caller's record.
QString runSystemTool(const SystemTool& tool, ProgramStarter& starter);

}  // namespace qg::tools
