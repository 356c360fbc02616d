/*
 * Paints the dashes as filled rectangles in one pass; a setter that gets a different value signals
 * and schedules a repaint.
 */
#include "chat_dashed_line.h"

#include <QPainter>

#include <cmath>

ChatDashedLine::ChatDashedLine(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ChatDashedLine::setColor(const QColor& color)
{
    if (m_color != color) {
        m_color = color;
        Q_EMIT appearanceChanged();
        update();
    }
}

void ChatDashedLine::setDashLength(qreal length)
{
    if (m_dashLength != length) {
        m_dashLength = length;
        Q_EMIT appearanceChanged();
        update();
    }
}

void ChatDashedLine::setGap(qreal gap)
{
    if (m_gap != gap) {
        m_gap = gap;
        Q_EMIT appearanceChanged();
        update();
    }
}

void ChatDashedLine::paint(QPainter* painter)
{
    const qreal step = m_dashLength + m_gap;
    // Rules out a division by zero; a negative gap passes while the step stays positive.
    if (m_dashLength <= 0 || step <= 0) {
        return;
    }
    // Width 100 with dash 4 and gap 3 gives 14 dashes, the last from 91 to 95.
    const int dashes = static_cast<int>(std::floor(width() / step));
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < dashes; ++i) {
        painter->fillRect(QRectF(i * step, 0, m_dashLength, height()), m_color);
    }
}
