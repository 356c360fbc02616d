#include "features/chat/utils/chat_history_day_window.h"

#include "im/message_record.h"

namespace {

// 9999-12-31T23:59:59Z: later stamps cannot be a message's time.
constexpr qint64 kLatestTimestamp = 253'402'300'799;

} // namespace

ChatHistoryDayWindow ChatHistoryDayWindow::of(QDate day)
{
    // startOfDay, not 00:00: where a clock change skips midnight the day starts at its first
    // valid time.
    return ChatHistoryDayWindow{day.startOfDay(), day.addDays(1).startOfDay()};
}

bool ChatHistoryDayWindow::contains(const im::MessageRecord& message) const
{
    return message.timestamp > 0 && message.timestamp >= startSecond() &&
           message.timestamp < endSecond();
}

std::optional<QDate> chatHistoryMessageDay(const im::MessageRecord& message)
{
    if (message.timestamp <= 0 || message.timestamp > kLatestTimestamp) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(message.timestamp).date();
}
