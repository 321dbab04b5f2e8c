#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QPrinter;
class QWidget;

namespace qg::shell {
class BrowserView;
struct MainMenu;
class TabManager;
}  // namespace qg::shell

namespace qg::page_commands {

// 打印, 打印预览 and 页面设置 on the selected tab's browser. One printer serves the whole run, so the layout
// chosen in the page set-up (and in the print dialog) is used by later prints and previews. A printer whose
// output is a PDF file gets the page's own PDF, text and all.
class PrintCommands : public QObject {
    Q_OBJECT
public:
    // window is the dialogs' parent.
    PrintCommands(const shell::MainMenu& menu, shell::TabManager& tabs, QWidget* window,
                  QObject* parent = nullptr);
    ~PrintCommands() override;

    void print();
    void printPreview();
    void pageSetup();

    // The printer of this run, made on first use.
    QPrinter& printer();

signals:
    // A print that the dialog started has ended.
    void printFinished(bool ok);

private:
    shell::BrowserView* selectedView() const;
    void onPrinted(bool ok);

    shell::TabManager& tabs_;
    QWidget* window_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<shell::BrowserView> printing_;  // the view printing now; one print at a time
};

}  // namespace qg::page_commands
