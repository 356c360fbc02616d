#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A horizontal dashed line as one item: dashes of `dashLength` by the item's height with gaps of
// `gap`, as many whole ones as fit its width, from the left. A row of one rectangle per dash cost
// dozens of items in every message that shows the line.
class ChatDashedLine : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal dashLength READ dashLength WRITE setDashLength NOTIFY appearanceChanged)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY appearanceChanged)

public:
    explicit ChatDashedLine(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal dashLength() const { return m_dashLength; }
    void setDashLength(qreal length);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void appearanceChanged();

private:
    QColor m_color = Qt::black;
    qreal m_dashLength = 4;
    qreal m_gap = 3;
};
