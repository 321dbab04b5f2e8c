/*
 * A plain-text editor widget that draws its own lines on a QAbstractScrollArea from the content_
 * store, with cursor_ and anchor_ as TextPositions; the selection is the stretch between them.
 * User edits go through replaceSelection, appends through appendText. Both record Edit steps on
 * undoSteps_ for undo and redo, then call contentChanged, which clamps both positions, remeasures,
 * updates the scroll bars, repaints and emits textChanged. The vertical scroll value counts lines
 * and the horizontal one counts pixels. Keys are matched against the standard key sequences, and
 * mouse points become positions through positionAt. The caret blinks on the blink_ timer.
 */
#include "scanner/name_list_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>

namespace qg::scanner {

namespace {

// Left gap in pixels between the viewport edge and the text, used alike by painting, hit testing
// and scrolling.
constexpr int kMargin = 2;
// Changes bigger than this are not kept for undo: a whole generated list would otherwise be held twice.
constexpr qsizetype kLargestUndoableEdit = 1'000'000;
// Once more than this many steps are kept, the oldest one is dropped.
constexpr qsizetype kMaxUndoSteps = 500;

// Letters, digits and '_' form words for word moves and double-click selection.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

NameListEdit::NameListEdit(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateScrollBars();
}

// Replaces everything and clears both undo and redo, since their positions refer to the old text.
// The view goes back to the top-left.
void NameListEdit::setText(const QString& text) {
    content_.setText(text);
    undoSteps_.clear();
    redoSteps_.clear();
    cursor_ = anchor_ = {};
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    contentChanged();
}

// The insertion is recorded as its own undo step at the old end. The cursor and selection are not
// moved, apart from the clamping in contentChanged.
void NameListEdit::appendText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const TextPosition end = content_.endPosition();
    const TextPosition after = content_.insert(end, text);
    record({true, end, content_.textBetween(end, after)});
    contentChanged();
}

void NameListEdit::setCursorPosition(TextPosition position) {
    moveCursor(position, false);
}

QString NameListEdit::selectedText() const {
    return content_.textBetween(anchor_, cursor_);
}

void NameListEdit::insertText(const QString& text) {
    replaceSelection(text, true);
    ensureCursorVisible();
}

void NameListEdit::selectAll() {
    anchor_ = {};
    cursor_ = content_.endPosition();
    viewport()->update();
}

void NameListEdit::copy() const {
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

void NameListEdit::cut() {
    copy();
    deleteSelection();
}

void NameListEdit::paste() {
    insertText(QGuiApplication::clipboard()->text());
}

void NameListEdit::deleteSelection() {
    if (hasSelection()) {
        replaceSelection({}, true);
        ensureCursorVisible();
    }
}

// A replacement records up to two steps, a removal and then an insertion, so undoing a typed
// replacement of a selection takes two undos. With undoable false nothing is recorded and the redo
// steps are left as they are.
void NameListEdit::replaceSelection(const QString& text, bool undoable) {
    const TextPosition from = std::min(anchor_, cursor_);
    const TextPosition to = std::max(anchor_, cursor_);
    if (from != to) {
        if (undoable) {
            record({false, from, content_.textBetween(from, to)});
        }
        content_.remove(from, to);
    }
    TextPosition after = from;
    if (!text.isEmpty()) {
        after = content_.insert(from, text);
        if (undoable) {
            record({true, from, content_.textBetween(from, after)});
        }
    }
    cursor_ = anchor_ = after;
    preferredX_ = -1;
    contentChanged();
}

void NameListEdit::record(Edit edit) {
    // Any new edit makes the redo steps meaningless.
    redoSteps_.clear();
    // An edit too large to keep also clears the older steps, since they refer to positions in text
    // that undo could no longer rebuild without it.
    if (edit.text.size() > kLargestUndoableEdit) {
        undoSteps_.clear();
        return;
    }
    undoSteps_.append(std::move(edit));
    if (undoSteps_.size() > kMaxUndoSteps) {
        undoSteps_.removeFirst();
    }
}

void NameListEdit::apply(const Edit& edit, bool forward) {
    // Undoing an insertion removes its text and redoing it inserts again; for a removal it is the
    // other way round.
    const bool insert = edit.inserted == forward;
    if (insert) {
        cursor_ = content_.insert(edit.at, edit.text);
    } else {
        // The removed stretch is the text itself, starting at edit.at.
        NameListText piece;
        piece.setText(edit.text);
        const TextPosition last = piece.endPosition();
        // The end is measured from the text itself: "ab\ncd" at {3,5} ends at {4,2}, while "ab" at
        // {3,5} ends at {3,7}.
        const TextPosition end{edit.at.line + last.line,
                               last.line == 0 ? edit.at.column + last.column : last.column};
        content_.remove(edit.at, end);
        cursor_ = edit.at;
    }
    anchor_ = cursor_;
    preferredX_ = -1;
    contentChanged();
    ensureCursorVisible();
}

void NameListEdit::undo() {
    if (!undoSteps_.isEmpty()) {
        Edit edit = undoSteps_.takeLast();
        apply(edit, false);
        redoSteps_.append(std::move(edit));
    }
}

void NameListEdit::redo() {
    if (!redoSteps_.isEmpty()) {
        Edit edit = redoSteps_.takeLast();
        apply(edit, true);
        undoSteps_.append(std::move(edit));
    }
}

void NameListEdit::contentChanged() {
    // Clamping keeps both ends inside the new text, e.g. after an undo removed the lines they were
    // on.
    cursor_ = content_.clamp(cursor_);
    anchor_ = content_.clamp(anchor_);
    widthKnown_ = false;
    updateScrollBars();
    restartBlink();
    viewport()->update();
    emit textChanged();
}

int NameListEdit::lineHeight() const {
    return std::max(1, fontMetrics().height());
}

int NameListEdit::visibleLines() const {
    return std::max(1, viewport()->height() / lineHeight());
}

void NameListEdit::updateScrollBars() {
    // The vertical value is the first line shown, and its range stops where the last line reaches
    // the bottom of the viewport.
    const int lines = static_cast<int>(std::min<qsizetype>(content_.lineCount(), INT_MAX));
    verticalScrollBar()->setRange(0, std::max(0, lines - visibleLines()));
    verticalScrollBar()->setPageStep(visibleLines());
    verticalScrollBar()->setSingleStep(1);
    if (!widthKnown_) {
        // The longest line by characters stands for the widest one; a little room is left for the caret.
        const QStringView longest = content_.line(content_.longestLine());
        contentWidth_ = fontMetrics().horizontalAdvance(longest.toString()) + 2 * kMargin + 2;
        widthKnown_ = true;
    }
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
}

// Returns the pixel x of a position in viewport coordinates, after horizontal scrolling. Columns
// are UTF-16 indexes into the line.
int NameListEdit::xOf(TextPosition position) const {
    const QStringView line = content_.line(position.line);
    return kMargin + fontMetrics().horizontalAdvance(line.left(position.column).toString()) -
           horizontalScrollBar()->value();
}

TextPosition NameListEdit::positionAt(const QPoint& point) const {
    const qsizetype first = verticalScrollBar()->value();
    // A point above the viewport maps to the line before the first shown, so dragging upward
    // scrolls through moveCursor. The clamp keeps the line inside the text.
    const qsizetype line = std::clamp<qsizetype>(first + (point.y() < 0 ? -1 : point.y() / lineHeight()), 0,
                                                 content_.lineCount() - 1);
    const QString text = content_.line(line).toString();
    const int x = point.x() + horizontalScrollBar()->value() - kMargin;
    const QFontMetrics metrics = fontMetrics();
    int left = 0;
    for (qsizetype column = 0; column < text.size(); ++column) {
        // A surrogate pair is measured and stepped over as one character, so this loop never
        // returns a column between its halves.
        qsizetype units = text.at(column).isHighSurrogate() && column + 1 < text.size() ? 2 : 1;
        const int width = metrics.horizontalAdvance(text.mid(column, units));
        // A point left of a character's midpoint lands before that character. With 8-pixel
        // characters, x = 3 gives column 0 and x = 5 gives column 1.
        if (x < left + width / 2) {
            return {line, column};
        }
        left += width;
        column += units - 1;
    }
    return {line, text.size()};
}

// The target is clamped, and without keepAnchor the selection collapses onto it.
void NameListEdit::moveCursor(TextPosition position, bool keepAnchor) {
    cursor_ = content_.clamp(position);
    if (!keepAnchor) {
        anchor_ = cursor_;
    }
    ensureCursorVisible();
    restartBlink();
    viewport()->update();
}

void NameListEdit::ensureCursorVisible() {
    QScrollBar* vertical = verticalScrollBar();
    // Scrolls by the least amount needed: up, to make the cursor line the first shown, or down, to
    // make it the last.
    if (cursor_.line < vertical->value()) {
        vertical->setValue(static_cast<int>(cursor_.line));
    } else if (cursor_.line >= vertical->value() + visibleLines()) {
        vertical->setValue(static_cast<int>(cursor_.line - visibleLines() + 1));
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int x = xOf(cursor_) + horizontal->value();
    // Keeps kMargin pixels of room on each side of the caret.
    if (x - kMargin < horizontal->value()) {
        horizontal->setValue(std::max(0, x - kMargin));
    } else if (x + kMargin > horizontal->value() + viewport()->width()) {
        horizontal->setValue(x + kMargin - viewport()->width());
    }
}

void NameListEdit::restartBlink() {
    caretShown_ = true;
    // The caret toggles every half flash time, so one on-off cycle lasts the style's flash time.
    // Without focus, or with a flash time of 0 or less, the timer stops and the caret stays in its
    // shown state.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

TextPosition NameListEdit::wordStart(TextPosition position) const {
    // At the start of a line, a backward word move goes to the end of the line before, so each
    // line break takes a step of its own.
    if (position.column == 0) {
        return position.line == 0 ? position
                                  : TextPosition{position.line - 1, content_.lineLength(position.line - 1)};
    }
    const QStringView line = content_.line(position.line);
    qsizetype column = position.column;
    // Separators are skipped first, then the word: from "ab  cd|" the cursor lands before "cd",
    // and from "ab |" before "ab".
    while (column > 0 && !isWordCharacter(line.at(column - 1))) {
        --column;
    }
    while (column > 0 && isWordCharacter(line.at(column - 1))) {
        --column;
    }
    return {position.line, column};
}

TextPosition NameListEdit::wordEnd(TextPosition position) const {
    const QStringView line = content_.line(position.line);
    if (position.column >= line.size()) {
        return position.line + 1 < content_.lineCount() ? TextPosition{position.line + 1, 0} : position;
    }
    qsizetype column = position.column;
    // Skips the rest of the current word, then the separators after it, landing at the start of
    // the next word on the same line or at the line end.
    while (column < line.size() && isWordCharacter(line.at(column))) {
        ++column;
    }
    while (column < line.size() && !isWordCharacter(line.at(column))) {
        ++column;
    }
    return {position.line, column};
}

void NameListEdit::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int height = lineHeight();
    const qsizetype first = verticalScrollBar()->value();
    // One line more than fits is drawn, so that a partly visible bottom line still shows.
    const qsizetype last = std::min(content_.lineCount() - 1, first + viewport()->height() / height + 1);
    const TextPosition selectionStart = std::min(anchor_, cursor_);
    const TextPosition selectionEnd = std::max(anchor_, cursor_);
    const QPalette& colors = palette();
    const int left = kMargin - horizontalScrollBar()->value();
    for (qsizetype index = first; index <= last; ++index) {
        const int top = static_cast<int>(index - first) * height;
        const QString line = content_.line(index).toString();
        // The selected stretch of this line, in columns (a selected line break shows as a little room).
        qsizetype from = 0;
        qsizetype to = 0;
        if (selectionStart != selectionEnd && index >= selectionStart.line && index <= selectionEnd.line) {
            from = index == selectionStart.line ? selectionStart.column : 0;
            // A selection that runs past this line's end includes its line break, which is shown
            // as half a character's width of highlight.
            to = index == selectionEnd.line ? selectionEnd.column : line.size() + 1;
        }
        if (from == to) {
            painter.setPen(colors.color(QPalette::Text));
            painter.drawText(left, top + metrics.ascent(), line);
            continue;
        }
        // A selected line is drawn in three runs (plain, highlighted, plain), each placed by the
        // measured width of the text before it.
        const int x1 = left + metrics.horizontalAdvance(line.left(from));
        const int x2 = left + metrics.horizontalAdvance(line.left(std::min<qsizetype>(to, line.size()))) +
                       (to > line.size() ? metrics.averageCharWidth() / 2 : 0);
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(left, top + metrics.ascent(), line.left(from));
        painter.fillRect(QRect(x1, top, x2 - x1, height), colors.brush(QPalette::Highlight));
        painter.setPen(colors.color(QPalette::HighlightedText));
        painter.drawText(x1, top + metrics.ascent(), line.mid(from, to - from));
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(left + metrics.horizontalAdvance(line.left(std::min<qsizetype>(to, line.size()))),
                         top + metrics.ascent(), line.mid(to));
    }
    if (hasFocus() && caretShown_ && cursor_.line >= first && cursor_.line <= last) {
        const int x = xOf(cursor_);
        const int top = static_cast<int>(cursor_.line - first) * height;
        painter.fillRect(QRect(x, top, 1, height), colors.color(QPalette::Text));
    }
}

void NameListEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Painting reads the scroll bar values directly, so a scroll only needs a repaint.
void NameListEdit::scrollContentsBy(int, int) {
    viewport()->update();
}

void NameListEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // A new font changes every width, so the longest line is measured again.
        widthKnown_ = false;
        updateScrollBars();
    }
    QAbstractScrollArea::changeEvent(event);
}

void NameListEdit::keyPressEvent(QKeyEvent* event) {
    // Every target below is computed from the cursor as it was before this key.
    const TextPosition at = cursor_;
    const auto lineAt = [this](qsizetype line) {
        return std::clamp<qsizetype>(line, 0, content_.lineCount() - 1);
    };
    const auto verticalMove = [&](qsizetype lines) {
        // The first vertical move remembers the cursor's x in content pixels, and later up or down
        // moves aim for that x. A short line passed on the way therefore does not pull the caret
        // left for good.
        if (preferredX_ < 0) {
            preferredX_ = xOf(at) + horizontalScrollBar()->value();
        }
        const qsizetype line = lineAt(at.line + lines);
        const int keepX = preferredX_;
        // After the hit test, the line positionAt found is replaced by the intended one and the
        // column is clamped to that line.
        const int y = static_cast<int>(line - verticalScrollBar()->value()) * lineHeight();
        TextPosition target = positionAt(QPoint(keepX - horizontalScrollBar()->value(), y));
        target.line = line;
        target = content_.clamp(target);
        return target;
    };
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    };
    for (const Move& move : moves) {
        // The select sequence is tested first, and either sequence leads to the same case; select
        // only decides whether the anchor stays.
        const bool select = event->matches(move.select);
        if (!select && !event->matches(move.move)) {
            continue;
        }
        TextPosition target = at;
        bool vertical = false;
        switch (move.move) {
            case QKeySequence::MoveToNextChar:
                // Without Shift, moving right over a selection collapses it to its right end
                // instead of moving further.
                if (!select && hasSelection()) {
                    target = std::max(anchor_, cursor_);
                } else if (at.column < content_.lineLength(at.line)) {
                    // A high surrogate starts a pair, so the cursor steps over both units at once.
                    target.column += content_.line(at.line).at(at.column).isHighSurrogate() ? 2 : 1;
                } else if (at.line + 1 < content_.lineCount()) {
                    target = {at.line + 1, 0};
                }
                break;
            case QKeySequence::MoveToPreviousChar:
                if (!select && hasSelection()) {
                    target = std::min(anchor_, cursor_);
                } else if (at.column > 0) {
                    target.column -=
                        at.column > 1 && content_.line(at.line).at(at.column - 1).isLowSurrogate() ? 2 : 1;
                } else if (at.line > 0) {
                    target = {at.line - 1, content_.lineLength(at.line - 1)};
                }
                break;
            case QKeySequence::MoveToNextWord:
                target = wordEnd(at);
                break;
            case QKeySequence::MoveToPreviousWord:
                target = wordStart(at);
                break;
            case QKeySequence::MoveToNextLine:
                target = verticalMove(1);
                vertical = true;
                break;
            case QKeySequence::MoveToPreviousLine:
                target = verticalMove(-1);
                vertical = true;
                break;
            case QKeySequence::MoveToNextPage:
                target = verticalMove(visibleLines());
                vertical = true;
                break;
            case QKeySequence::MoveToPreviousPage:
                target = verticalMove(-visibleLines());
                vertical = true;
                break;
            case QKeySequence::MoveToStartOfLine:
                target.column = 0;
                break;
            case QKeySequence::MoveToEndOfLine:
                target.column = content_.lineLength(at.line);
                break;
            case QKeySequence::MoveToStartOfDocument:
                target = {};
                break;
            case QKeySequence::MoveToEndOfDocument:
                target = content_.endPosition();
                break;
            default:
                break;
        }
        // The remembered x survives only a vertical move; any other move forgets it.
        const int keepX = preferredX_;
        moveCursor(target, select);
        preferredX_ = vertical ? keepX : -1;
        return;
    }

    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Delete)) {
        if (!hasSelection()) {
            const bool back = event->key() == Qt::Key_Backspace;
            // Backspace at the very start and Delete at the very end have nothing to remove.
            if (back && at == TextPosition{}) {
                return;
            }
            if (!back && at == content_.endPosition()) {
                return;
            }
            // Select the one character (or line break) to remove, then remove the selection.
            QKeyEvent step(QEvent::KeyPress, back ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
            keyPressEvent(&step);
        }
        // With a selection already present, either key just removes it.
        deleteSelection();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertText(QStringLiteral("\n"));
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insertText(event->text());
    } else {
        // Keys not handled here go to the base class unaccepted.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void NameListEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Shift-click extends the selection from the existing anchor. Any click forgets the
        // remembered x.
        moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
        preferredX_ = -1;
    }
}

void NameListEdit::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Dragging keeps the anchor set by the press, so the selection runs from there to the
        // pointer.
        moveCursor(positionAt(event->position().toPoint()), true);
    }
}

// The release ends the press or the selection drag that this list handled; it is not left to the window.
void NameListEdit::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

// Selects the run of word characters around the point. On a separator, it leaves an empty
// selection at that point.
void NameListEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const TextPosition at = positionAt(event->position().toPoint());
    const QStringView line = content_.line(at.line);
    qsizetype from = at.column;
    qsizetype to = at.column;
    while (from > 0 && isWordCharacter(line.at(from - 1))) {
        --from;
    }
    while (to < line.size() && isWordCharacter(line.at(to))) {
        ++to;
    }
    anchor_ = {at.line, from};
    cursor_ = {at.line, to};
    viewport()->update();
}

void NameListEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Only Undo is offered here; redo is reachable through its key sequence.
    menu.addAction(QStringLiteral("撤销"), this, &NameListEdit::undo)->setEnabled(!undoSteps_.isEmpty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切"), this, &NameListEdit::cut)->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("复制"), this, &NameListEdit::copy)->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("粘贴"), this, &NameListEdit::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(QStringLiteral("删除"), this, &NameListEdit::deleteSelection)->setEnabled(hasSelection());
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选"), this, &NameListEdit::selectAll);
    menu.exec(event->globalPos());
}

void NameListEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is inserted; text still being composed is not shown in the list.
    if (!event->commitString().isEmpty()) {
        insertText(event->commitString());
    }
    event->accept();
}

QVariant NameListEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle: {
            const int top = static_cast<int>(cursor_.line - verticalScrollBar()->value()) * lineHeight();
            // Reported in widget coordinates, so the viewport's offset inside the frame is added.
            return QRect(viewport()->mapTo(this, QPoint(xOf(cursor_), top)), QSize(1, lineHeight()));
        }
        case Qt::ImCursorPosition:
            // The column is a UTF-16 index within the cursor line, matching the surrounding text
            // returned below.
            return static_cast<int>(cursor_.column);
        case Qt::ImSurroundingText:
            return content_.line(cursor_.line).toString();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void NameListEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void NameListEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The caret is not painted without focus, so the timer has nothing to toggle.
    blink_.stop();
    viewport()->update();
}

void NameListEdit::timerEvent(QTimerEvent* event) {
    // Only the blink timer toggles the caret; other timers go to the base class.
    if (event->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

}  // namespace qg::scanner
