/*
 * Drives a favorites pane in a real, shown window and reads back what it did. The constructor
 * builds the pane over the fixture's store, the scripted dialogs and the test host, waits for the
 * window to be exposed, then fills the tree; every other method relies on that state. The input
 * helpers send clicks and context-menu events to the tree's viewport, with processEvents before
 * them so layout and deferred deletions settle, and after them so the pane's reactions finish
 * before the test checks. shown, node and treeShape turn recorded messages and the tree into
 * values a test can compare.
 */
#include "pane_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <ostream>

namespace qg::testing {

// gtest finds this by argument-dependent lookup in the namespace of Shown and uses it in failure
// messages; the two enums print as their integer values.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << "{\"" << shown.text.toStdString() << "\", \"" << shown.title.toStdString() << "\", buttons "
         << int(shown.buttons) << ", icon " << int(shown.icon) << "}";
}

PaneHarness::PaneHarness() {
    window.setWindowTitle(QStringLiteral("favorites test"));
    window.resize(300, 620);
    // The pane is a child of window, and window is declared after fixture, dialogs and host, so it
    // is destroyed first and takes the pane with it while the store, dialogs and host the pane was
    // given still exist.
    pane_ = new favorites::FavoritesPane(fixture.store, dialogs, host, &window);
    pane_->setGeometry(0, 0, 256, 600);
    window.show();
    // Waits until the window is on screen, so the clicks that follow reach a mapped window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The tree is filled only here, after the window is shown; node() and treeShape() read what
    // this builds.
    pane_->rebuildTree();
}

PaneHarness::~PaneHarness() {
    // A context menu a test left open is hidden before the window and the pane are destroyed.
    pane_->contextMenu()->hide();
}

// Copies each message the scripted dialogs recorded, in the order they were asked for.
QList<Shown> PaneHarness::shown() const {
    QList<Shown> all;
    for (const platform::MessageRequest& request : dialogs.messages) {
        all.append(Shown{request.text, request.title, request.buttons, request.icon});
    }
    return all;
}

QTreeWidgetItem* PaneHarness::node(const QStringList& path) const {
    // Top-level item 0 is the root: an empty path returns it, and an empty tree returns null.
    QTreeWidgetItem* current = pane_->categoryTree()->topLevelItem(0);
    for (const QString& text : path) {
        QTreeWidgetItem* next = nullptr;
        // Once one step finds no child, current is null and stays null for the remaining steps;
        // for example {"A", "x"} gives null when A has no child "x".
        for (int index = 0; current != nullptr && index < current->childCount(); ++index) {
            // Among children with the same text, the first one wins.
            if (current->child(index)->text(0) == text) {
                next = current->child(index);
                break;
            }
        }
        current = next;
    }
    return current;
}

namespace {

// Writes a node in the notation treeShape documents: its text, ":" and its image when ImageRole is
// set, then its children in braces, separated by spaces. For a node A with image 1 and one child
// a1 with image 2 this gives "A:1{a1:2}".
void describe(const QTreeWidgetItem* item, QString& out) {
    out += item->text(0);
    // An item whose ImageRole was never set gives an invalid QVariant, and no image suffix is
    // written.
    const QVariant image = item->data(0, favorites::FavoritesPane::ImageRole);
    if (image.isValid()) {
        out += u':' + QString::number(image.toInt());
    }
    if (item->childCount() > 0) {
        out += u'{';
        for (int index = 0; index < item->childCount(); ++index) {
            describe(item->child(index), out);
            if (index + 1 < item->childCount()) {
                out += u' ';
            }
        }
        out += u'}';
    }
}

}  // namespace

QString PaneHarness::treeShape() const {
    QString shape;
    // Top-level items are appended with no separator between them.
    for (int index = 0; index < pane_->categoryTree()->topLevelItemCount(); ++index) {
        describe(pane_->categoryTree()->topLevelItem(index), shape);
    }
    return shape;
}

void PaneHarness::select(QTreeWidgetItem* item) {
    // A fatal assertion in this helper returns only from the helper; the calling test goes on
    // running.
    ASSERT_NE(item, nullptr);
    processEvents();  // the tree lays out expanded nodes later
    // Scrolls first, so the item's rectangle lies inside the viewport and the click at its center
    // lands on the item.
    pane_->categoryTree()->scrollToItem(item);
    const QRect area = pane_->categoryTree()->visualItemRect(item);
    QTest::mouseClick(pane_->categoryTree()->viewport(), Qt::LeftButton, {}, area.center());
}

void PaneHarness::doubleClick(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    processEvents();  // the tree lays out expanded nodes later
    pane_->categoryTree()->scrollToItem(item);
    const QRect area = pane_->categoryTree()->visualItemRect(item);
    // As the window system delivers it: press and release, then the second press as a double-click.
    QWidget* viewport = pane_->categoryTree()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, area.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, area.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, area.center());
    // Lets the pane finish handling the double-click before the test looks at it.
    processEvents();
}

void PaneHarness::rightClick(QTreeWidgetItem* item) {
    QTreeWidget* tree = pane_->categoryTree();
    // Without an item, the point is half way across and 5 pixels above the viewport's bottom edge,
    // which is empty space when the nodes do not fill the tree.
    QPoint position(tree->viewport()->width() / 2, tree->viewport()->height() - 5);
    processEvents();
    if (item != nullptr) {
        tree->scrollToItem(item);
        position = tree->visualItemRect(item).center();
    }
    // The event carries both the viewport position and its global equivalent. sendEvent delivers
    // it at once, so the pane's context-menu handling has run when this returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, tree->viewport()->mapToGlobal(position));
    QApplication::sendEvent(tree->viewport(), &event);
    processEvents();
}

bool PaneHarness::menuShown() const {
    return pane_->contextMenu()->isVisible();
}

// The first action with this text decides, visible or not; false when there is none.
bool PaneHarness::menuItemShown(const QString& text) const {
    for (QAction* action : pane_->contextMenu()->actions()) {
        if (action->text() == text) {
            return action->isVisible();
        }
    }
    return false;
}

// Picks the first visible action with this text. Hides the menu before triggering, as a click on a
// menu item would close it, so the action runs with no menu open.
void PaneHarness::chooseMenuItem(const QString& text) {
    ASSERT_TRUE(menuShown());
    for (QAction* action : pane_->contextMenu()->actions()) {
        if (action->text() == text && action->isVisible()) {
            pane_->contextMenu()->hide();
            action->trigger();
            processEvents();
            return;
        }
    }
    // Reached only when no visible action has the text; FAIL ends this helper.
    FAIL() << "no menu item " << text.toStdString();
}

void PaneHarness::processEvents() {
    // A round trip to the X server first: the focus events of a menu shown or hidden just now arrive late on
    // a busy machine, and would otherwise close the next menu.
    QGuiApplication::sync();
    // Handling one batch of events can post more events or more deletions, so this runs several
    // rounds; five is a fixed bound, not a wait until nothing is left.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
        // Closed editors and menus go with deleteLater; no event loop runs in a test to delete them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The connection uses poll as its context, so it ends when poll is destroyed on return. opened is
// shared with the lambda and read after action returns.
bool PaneHarness::withBookmarkDialog(const std::function<void()>& action,
                                     const std::function<void(favorites::BookmarkDialog&)>& steps) {
    // The dialog runs its own event loop: a timer of this call finds it there.
    auto opened = std::make_shared<bool>(false);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, opened, steps] {
        // Keeps polling while there is no modal widget, the modal widget is not a BookmarkDialog,
        // or the dialog is not yet visible.
        auto* dialog = qobject_cast<favorites::BookmarkDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        // Stopped before steps run: if steps processed events, a running timer would call steps
        // again on the same dialog.
        poll.stop();
        *opened = true;
        steps(*dialog);
        // Rejecting a dialog the steps left open ends its event loop, so action can return.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    poll.start();
    action();
    // False when action returned without the dialog ever being found.
    return *opened;
}

}  // namespace qg::testing
