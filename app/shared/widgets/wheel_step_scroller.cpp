/*
 * Filters the wheel events of one item and reduces them to a vertical delta, which either moves
 * the item's contentY here or only goes out through stepped. Returning true ends the event's
 * delivery, while false lets the item handle it. When the move is made here, stepped follows it,
 * so directly connected receivers read the new position.
 */
#include "shared/widgets/wheel_step_scroller.h"

#include <QWheelEvent>

#include <algorithm>

WheelStepScroller::WheelStepScroller(QObject* parent)
    : QObject(parent)
{}

QQuickItem* WheelStepScroller::flickable() const
{
    return m_flickable;
}

void WheelStepScroller::setFlickable(QQuickItem* flickable)
{
    if (m_flickable == flickable) {
        return;
    }
    if (m_flickable) {
        m_flickable->removeEventFilter(this);
    }
    m_flickable = flickable;
    if (m_flickable) {
        m_flickable->installEventFilter(this);
    }
    Q_EMIT flickableChanged();
}

bool WheelStepScroller::movesFlickable() const
{
    return m_movesFlickable;
}

void WheelStepScroller::setMovesFlickable(bool moves)
{
    if (m_movesFlickable == moves) {
        return;
    }
    m_movesFlickable = moves;
    Q_EMIT movesFlickableChanged();
}

qreal WheelStepScroller::stepOf(const QWheelEvent& wheel)
{
    if (wheel.pixelDelta().y() != 0) {
        return wheel.pixelDelta().y();
    }
    // Qt counts 120 to a common notch, so a finer wheel's half notch of 60 gives 36 px.
    return wheel.angleDelta().y() / 120.0 * kNotchStep;
}

bool WheelStepScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || watched != m_flickable) {
        return false;
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    const qreal delta = stepOf(*wheel);
    if (delta == 0) {
        return false;
    }
    if (!m_movesFlickable) {
        Q_EMIT stepped(delta);
        wheel->accept();
        return true;
    }
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // The move comes last because it has an effect: a held modifier or a non-interactive item must
    // rule it out first.
    if ((wheel->modifiers() & held) != 0 || !m_flickable->property("interactive").toBool() ||
        !moveWithinEnds(delta)) {
        return false;
    }
    Q_EMIT stepped(delta);
    wheel->accept();
    return true;
}

bool WheelStepScroller::moveWithinEnds(qreal delta)
{
    QQuickItem* list = m_flickable;
    const qreal originY = list->property("originY").toReal();
    const qreal start = originY - list->property("topMargin").toReal();
    // Content shorter than the view must not move: with no margins, originY 0, content 300 and
    // height 500 give -200, raised to 0.
    const qreal end = std::max(start, originY + list->property("contentHeight").toReal() +
                                          list->property("bottomMargin").toReal() - list->height());
    const qreal from = list->property("contentY").toReal();
    const qreal to = std::clamp(from - delta, start, end);
    if (to == from) {
        return false;
    }
    // A flick still running would go on changing contentY after the step.
    QMetaObject::invokeMethod(list, "cancelFlick");
    list->setProperty("contentY", to);
    return true;
}
