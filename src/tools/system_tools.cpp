/*
 * Maps each 系统工具 menu caption to an ordered list of desktop programs and starts the first one
 * installed. systemToolTable holds the single static table, systemTool finds a row by its caption,
 * findSystemTool walks that row's candidates through PATH, and runSystemTool joins the two with a
 * ProgramStarter, which callers can replace. Nothing is cached: each run searches PATH again, so a
 * program installed while the browser runs is found on the next click.
 */
#include "tools/system_tools.h"

#include <QProcess>
#include <QStandardPaths>

namespace qg::tools {

// The function-local static is built on the first call and lives until exit, which keeps the row
// pointers that systemTool hands out valid for the whole run.
const QList<SystemTool>& systemToolTable() {
    // The same table is in the README; keep the two together.
    static const QList<SystemTool> table = {
        {QStringLiteral("记事本"),
         QStringLiteral("notepad.exe"),
         {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
          QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("xed"),
          QStringLiteral("pluma"), QStringLiteral("featherpad"), QStringLiteral("leafpad")}},
        {QStringLiteral("计算器"),
         QStringLiteral("calc.exe"),
         {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
          QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")}},
        {QStringLiteral("画图"),
         QStringLiteral("mspaint.exe"),
         {QStringLiteral("kolourpaint"), QStringLiteral("pinta"), QStringLiteral("drawing"),
          QStringLiteral("mtpaint"), QStringLiteral("gimp")}},
        {QStringLiteral("系统配置程序"),
         QStringLiteral("msconfig.exe"),
         {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
          QStringLiteral("xfce4-settings-manager"), QStringLiteral("mate-control-center"),
          QStringLiteral("cinnamon-settings"), QStringLiteral("lxqt-config")}},
        {QStringLiteral("注册表编辑器"),
         QStringLiteral("regedit.exe"),
         {QStringLiteral("dconf-editor"), QStringLiteral("gconf-editor")}},
        {QStringLiteral("计算机管理"),
         QStringLiteral("mmc.exe /s compmgmt.msc"),
         {QStringLiteral("gnome-system-monitor"), QStringLiteral("plasma-systemmonitor"),
          QStringLiteral("ksysguard"), QStringLiteral("mate-system-monitor"),
          QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")}},
        {QStringLiteral("策略编辑器"),
         QStringLiteral("mmc.exe gpedit.msc"),
         {QStringLiteral("polkit-explorer"), QStringLiteral("system-config-selinux"),
          QStringLiteral("firewall-config"), QStringLiteral("gufw")}},
        {QStringLiteral("命令提示符"),
         QStringLiteral("CMD.exe"),
         {QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),
          QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"), QStringLiteral("lxterminal"),
          QStringLiteral("xterm")}},
        {QStringLiteral("远程桌面连接"),
         QStringLiteral("mstsc.exe"),
         {QStringLiteral("remmina"), QStringLiteral("krdc"), QStringLiteral("vinagre"),
          QStringLiteral("xfreerdp"), QStringLiteral("rdesktop")}},
    };
    return table;
}

const SystemTool* systemTool(const QString& menuItem) {
    // The comparison is exact and case-sensitive, so a menu item's caption must match the table's
    // text character for character; the first match wins.
    for (const SystemTool& tool : systemToolTable()) {
        if (tool.menuItem == menuItem) {
            return &tool;
        }
    }
    return nullptr;
}

QString findSystemTool(const SystemTool& tool) {
    for (const QString& candidate : tool.candidates) {
        // findExecutable returns an absolute path or empty text, e.g. for 计算器 on a desktop without
        // gnome-calculator but with kcalc the second candidate's path comes back.
        const QString path = QStandardPaths::findExecutable(candidate);
        if (!path.isEmpty()) {
            return path;
        }
    }
    // Also the result when a row's candidate list is empty.
    return {};
}

bool DetachedProgramStarter::startDetached(const QString& program, const QStringList& arguments) {
    // The child is not waited on; the result says only whether it could be started.
    return QProcess::startDetached(program, arguments);
}

QString runSystemTool(const SystemTool& tool, ProgramStarter& starter) {
    const QString program = findSystemTool(tool);
    // A missing program and a failed start give the same empty result, so the caller cannot tell
    // them apart; no arguments are ever passed.
    if (program.isEmpty() || !starter.startDetached(program, {})) {
        return {};
    }
    return program;
}

}  // namespace qg::tools
