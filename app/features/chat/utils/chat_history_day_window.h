#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

namespace im {
struct MessageRecord;
}

// One local calendar day: from its start to the start of the next day. On the days a clock
// change makes 23 or 25 hours long the window is as long as the day.
struct ChatHistoryDayWindow {
    QDateTime start;
    QDateTime end;

    static ChatHistoryDayWindow of(QDate day);

    // Whether the message's time stamp (seconds) is positive and lies in [start, end).
    bool contains(const im::MessageRecord& message) const;
    qint64 startSecond() const { return start.toSecsSinceEpoch(); }
    qint64 endSecond() const { return end.toSecsSinceEpoch(); }
    qint64 lengthSeconds() const { return endSecond() - startSecond(); }
};

// The local day of the message's time stamp; none when it is not positive or past the year 9999.
std::optional<QDate> chatHistoryMessageDay(const im::MessageRecord& message);
