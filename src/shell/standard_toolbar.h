#pragma once

class QAction;

namespace qg::shell {

// The actions of the standard toolbar's eight buttons, by name.
struct ToolbarActions {
    QAction* newBlankPage = nullptr;  // 新建空白页
    QAction* back = nullptr;          // 后退
    QAction* forward = nullptr;       // 前进
    QAction* refresh = nullptr;       // 刷新
    QAction* stop = nullptr;          // 停止
    QAction* home = nullptr;          // 主页
    QAction* favorites = nullptr;     // 收藏夹, check: the favorites pane is shown
    QAction* undo = nullptr;          // 撤销: reopens the tab closed last
};

}  // namespace qg::shell
