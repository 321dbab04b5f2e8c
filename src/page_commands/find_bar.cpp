/*
 * A strip, hidden until opened, that searches the text of one page. openOn binds it to a page and
 * shows it. Typing, Return or Shift+Return calls find, which asks the page for the next or
 * previous match and shows "n/m" in the count label. closeBar or Escape clears the search on the
 * page and gives focus back to its view. page_ stays bound until another openOn replaces it.
 */
#include "page_commands/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "shell/page.h"

namespace qg::page_commands {

namespace {

QToolButton* barButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    // Each button is named by its text; the close button is renamed afterwards.
    button->setObjectName(text);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QFrame(parent), field_(new QLineEdit(this)), count_(new QLabel(this)) {
    setObjectName(QStringLiteral("查找栏"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    field_->setObjectName(QStringLiteral("查找内容"));
    field_->setPlaceholderText(QStringLiteral("在网页中查找"));
    field_->setFixedWidth(220);
    // The filter catches Return, Enter and Escape in the field before the line edit handles them.
    field_->installEventFilter(this);
    count_->setObjectName(QStringLiteral("匹配数"));
    count_->setMinimumWidth(80);
    QToolButton* previous = barButton(QStringLiteral("上一个"), this);
    QToolButton* next = barButton(QStringLiteral("下一个"), this);
    QToolButton* close = barButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("关闭查找"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 1, 6, 1);
    row->addWidget(new QLabel(QStringLiteral("查找："), this));
    row->addWidget(field_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(count_);
    row->addStretch();
    row->addWidget(close);

    // textEdited comes only from the user's edits, not from setText, and each one searches
    // forward.
    connect(field_, &QLineEdit::textEdited, this, [this] { find(true); });
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(close, &QToolButton::clicked, this, &FindBar::closeBar);
    // The bar starts hidden; openOn shows it.
    hide();
}

void FindBar::openOn(shell::Page* page) {
    // Searching for empty text clears the search on the page being left.
    if (page_ != nullptr && page_ != page) {
        page_->findText(QString(), false, nullptr, {});
    }
    page_ = page;
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    // Reopening with earlier text searches again at once; selectAll lets new typing replace that
    // text.
    if (!field_->text().isEmpty()) {
        find(true);
    }
}

void FindBar::closeBar() {
    if (page_ != nullptr) {
        page_->findText(QString(), false, nullptr, {});
        page_->focusView();
    }
    count_->clear();
    hide();
}

void FindBar::find(bool forward) {
    if (page_ == nullptr) {
        return;
    }
    const QString words = field_->text();
    if (words.isEmpty()) {
        page_->findText(QString(), false, nullptr, {});
        count_->clear();
        return;
    }
    // The second argument asks for a backward search. The callback runs with this as its context
    // and gets the active match and the total; the third of 7 matches shows "3/7".
    page_->findText(words, !forward, this, [this](int activeMatch, int matches) {
        count_->setText(matches == 0 ? QStringLiteral("无匹配")
                                     : QStringLiteral("%1/%2").arg(activeMatch).arg(matches));
        emit searched(activeMatch, matches);
    });
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Return searches backward; plain Return or Enter searches forward.
            find(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    // Other keys, and events of other objects, are handled as usual.
    return QFrame::eventFilter(watched, event);
}

}  // namespace qg::page_commands
