#pragma once

#include "core/state/async_notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/chat_history_month_days_params.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

// The local days of one month on which a chat has messages, for the calendar of the history
// search. A month that is over is read once per run and user; the current month (and a later
// one) is read again each time a page watches it after the last watcher left, and a failure is
// kept only while it is watched, so the next visit tries again. It belongs to the signed-in
// user's session.
class ChatHistoryMonthDaysNotifier final : public AsyncNotifier<QSet<QDate>> {
public:
    explicit ChatHistoryMonthDaysNotifier(ChatHistoryMonthDaysParams params);

    // The local start of the month's first day and of the next month's first day.
    static QDateTime monthStart(int year, int month);
    static QDateTime monthEnd(int year, int month);
    // Whether the month ended before the month of `today` began.
    static bool isPastMonth(const ChatHistoryMonthDaysParams& params, QDate today);

protected:
    QCoro::Task<QSet<QDate>> build(Ref& ref) override;

private:
    ChatHistoryMonthDaysParams m_params;
};

extern const ProviderFamily<ChatHistoryMonthDaysNotifier, ChatHistoryMonthDaysParams>
    chatHistoryMonthDaysProvider;
