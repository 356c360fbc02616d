/*
 * Reads the system clock in UTC milliseconds, so the value can jump when that clock is set.
 */
#include "features/conversation/utils/display_clock.h"

#include <QDateTime>

const Provider<DisplayClock> displayClockProvider(QStringLiteral("displayClock"), [](Ref&) {
    return std::make_unique<DisplayClock>();
});

qint64 DisplayClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}
