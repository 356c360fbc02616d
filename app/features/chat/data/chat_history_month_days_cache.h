#pragma once

#include "core/state/provider.h"
#include "features/chat/models/chat_history_month_days_params.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// The days with messages of months that are over, for one user at a time: a past month's days
// only change when messages are deleted, so the calendar reads them once per session. It lives in
// memory for the signed-in user's session, and storing for another user drops what the previous
// one had.
class ChatHistoryMonthDaysCache final {
public:
    std::optional<QSet<QDate>> find(const QString& userId,
                                    const ChatHistoryMonthDaysParams& params) const;
    void store(const QString& userId, const ChatHistoryMonthDaysParams& params, QSet<QDate> days);
    void clear();

private:
    QString m_userId;
    QHash<ChatHistoryMonthDaysParams, QSet<QDate>> m_days;
};

extern const Provider<ChatHistoryMonthDaysCache> chatHistoryMonthDaysCacheProvider;
