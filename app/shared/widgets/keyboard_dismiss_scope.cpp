/*
 * Watches mouse and touch presses on itself and its children and moves active focus away from the
 * focused item. Presses on children pass through the filter, the others through the item's own
 * handlers.
 */
#include "shared/widgets/keyboard_dismiss_scope.h"

#include <QQuickWindow>

KeyboardDismissScope::KeyboardDismissScope(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
}

bool KeyboardDismissScope::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    Q_UNUSED(item);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
        dismissKeyboard();
    }
    // The child still handles the event.
    return false;
}

void KeyboardDismissScope::mousePressEvent(QMouseEvent* event)
{
    dismissKeyboard();
    // An ignored press can go on to the items beneath.
    event->ignore();
}

void KeyboardDismissScope::touchEvent(QTouchEvent* event)
{
    if (event->type() == QEvent::TouchBegin) {
        dismissKeyboard();
    }
    event->ignore();
}

void KeyboardDismissScope::dismissKeyboard()
{
    QQuickWindow* window = this->window();
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    // With no focused item, or just the window's root, there is no field to release.
    if (!focused || focused == window->contentItem()) {
        return;
    }
    // Focus moves to the scope itself, which takes no keys, so no field keeps it.
    forceActiveFocus(Qt::MouseFocusReason);
}
