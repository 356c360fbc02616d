#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

// Moves a list or another Flickable as the mouse wheel turns, at once and by a fixed step: 72 px
// a notch, a touchpad's pixel delta as it comes, never past the list's ends. Flickable's own
// wheel handling starts a flick instead, which moves only at the next animation tick and a few
// hundred pixels a second: the wheel lags and a long list crawls.
//
// It takes the wheel events that reach the Flickable itself (its rows and their controls see
// them first) and leaves to the Flickable what it does not take: horizontal wheels, wheels turned
// with a modifier held, a Flickable that is not interactive, and a turn toward an end the list
// is already at, which the Flickable passes on to whatever scrolls behind it.
//
// Declared inside the Flickable it moves: `WheelStepScroller { flickable: list }`. A list with
// rules of its own for a move (stopping an animation, keeping its place) sets `movesFlickable` to
// false and moves itself on `stepped`; it then gets every vertical turn, modifiers or not, since
// nothing else moves it.
class WheelStepScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged REQUIRED)
    Q_PROPERTY(bool movesFlickable READ movesFlickable WRITE setMovesFlickable NOTIFY
                   movesFlickableChanged)

public:
    // The pixels one notch of a mouse wheel moves a list.
    static constexpr qreal kNotchStep = 72;

    explicit WheelStepScroller(QObject* parent = nullptr);

    QQuickItem* flickable() const;
    void setFlickable(QQuickItem* flickable);
    bool movesFlickable() const;
    void setMovesFlickable(bool moves);

    // The pixels a wheel event asks to move toward the start of a vertical list (negative:
    // toward its end).
    static qreal stepOf(const QWheelEvent& wheel);

Q_SIGNALS:
    void flickableChanged();
    void movesFlickableChanged();
    void stepped(qreal delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moveWithinEnds(qreal delta);

    QPointer<QQuickItem> m_flickable;
    bool m_movesFlickable = true;
};
