#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qg::shell {
class Page;
}

namespace qg::page_commands {

// Find in page (Ctrl+F): a bar over the foot of the page area with the words, next, previous, the match
// count and close. Esc or close clears the highlight and hides it.
class FindBar : public QFrame {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent);

    // Shows the bar for page with the field focused and its text selected.
    void openOn(shell::Page* page);
    void closeBar();
    void findNext() { find(true); }
    void findPrevious() { find(false); }

    QLineEdit* field() const { return field_; }
    QLabel* countLabel() const { return count_; }

signals:
    // The page answered a search; the count label shows its result.
    void searched(int activeMatch, int matches);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool forward);

    QLineEdit* field_;
    QLabel* count_;
    QPointer<shell::Page> page_;
};

}  // namespace qg::page_commands
