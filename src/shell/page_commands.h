#pragma once

#include <QObject>
#include <QString>

#include "shell/page.h"

namespace qg::shell {

struct ShellContext;

// The page commands of the standard toolbar: back, forward, refresh, stop and home act on the target page;
// before the first target is chosen they do nothing.
class PageCommands : public QObject {
    Q_OBJECT
public:
    // Connects the toolbar's actions of context; the home page is the one of the settings.
    PageCommands(const ShellContext& context, QObject* parent = nullptr);
    PageCommands(PageProvider& pages, QString homePage, QObject* parent = nullptr);

    void back();
    void forward();
    void refresh();
    void stop();
    void home();

private:
    void onTarget(void (Page::*command)());

    PageProvider& pages_;
    QString homePage_;
};

}  // namespace qg::shell
