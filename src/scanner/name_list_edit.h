#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QList>

#include "scanner/name_list_text.h"

// The multi-line edit box of the name list. Unlike a rich-text editor it keeps only the lines themselves and
// paints only the lines on screen, so a list of millions of names loads in a moment and stays easy to
// scroll and edit.
namespace qg::scanner {

class NameListEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit NameListEdit(QWidget* parent = nullptr);

    // The name list's text: lines joined by "\r\n".
    QString text() const { return content_.text(); }
    // Replaces the whole text (forgets the undo steps); CR LF, LF and CR each end a line.
    void setText(const QString& text);
    // Adds text at the very end, as typing it there would (it can be undone).
    void appendText(const QString& text);
    const NameListText& content() const { return content_; }

    TextPosition cursorPosition() const { return cursor_; }
    void setCursorPosition(TextPosition position);
    bool hasSelection() const { return cursor_ != anchor_; }
    QString selectedText() const;

    // Replaces the selection, or inserts at the cursor.
    void insertText(const QString& text);
    void selectAll();
    void copy() const;
    void cut();
    void paste();
    void deleteSelection();
    void undo();
    void redo();

signals:
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    // One undoable change: text inserted at a position, or removed from it.
    struct Edit {
        bool inserted = true;
        TextPosition at;
        QString text;
    };

    void replaceSelection(const QString& text, bool undoable);
    void record(Edit edit);
    void apply(const Edit& edit, bool forward);
    void moveCursor(TextPosition position, bool keepAnchor);
    TextPosition positionAt(const QPoint& point) const;
    int xOf(TextPosition position) const;
    int lineHeight() const;
    int visibleLines() const;
    void contentChanged();
    void updateScrollBars();
    void ensureCursorVisible();
    void restartBlink();
    TextPosition wordStart(TextPosition position) const;
    TextPosition wordEnd(TextPosition position) const;

    NameListText content_;
    TextPosition cursor_;
    TextPosition anchor_;
    int preferredX_ = -1;  // where Up and Down keep the caret
    bool caretShown_ = true;
    bool widthKnown_ = false;
    int contentWidth_ = 0;
    QBasicTimer blink_;
    QList<Edit> undoSteps_;
    QList<Edit> redoSteps_;
};

}  // namespace qg::scanner
