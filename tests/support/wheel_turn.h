#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

// One step of the wheel over the middle of `item`, sent to its window as the platform delivers
// it: a mouse's notches as an angle (120 a notch, positive away from the user), a touchpad's
// pixels in a scroll phase (with an angle too, as platforms send them: Qt Quick drops a phased
// event without an angle after an accepted one). Each event carries a later time than the one
// before, as the platform's do.
inline void turnWheelOver(QQuickItem* item, QPoint angle, QPoint pixels = {},
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    static QElapsedTimer clock;
    static quint64 lastStamp = 0;
    if (!clock.isValid()) {
        clock.start();
    }
    lastStamp = qMax(lastStamp + 1, quint64(clock.elapsed()) + 1);
    QQuickWindow* window = item->window();
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                      pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false);
    event.setTimestamp(lastStamp);
    QCoreApplication::sendEvent(window, &event);
}
