/*
 * Finds the days with messages in one month of one chat, looking in a per-user cache before it
 * asks the message repository. build() rejects an impossible month, tries the cache, then awaits
 * the query and stores the answer when the month is over.
 */
#include "features/chat/providers/chat_history_month_days_notifier.h"

#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_history_month_days_cache.h"
#include "features/chat/data/chat_message_repository.h"

#include <QPointer>

#include <stdexcept>

const ProviderFamily<ChatHistoryMonthDaysNotifier, ChatHistoryMonthDaysParams>
    chatHistoryMonthDaysProvider(QStringLiteral("chatHistoryMonthDays"),
                                 [](Ref&, const ChatHistoryMonthDaysParams& params) {
                                     return std::make_unique<ChatHistoryMonthDaysNotifier>(params);
                                 },
                                 {.autoDispose = true, .sessionScoped = true});

ChatHistoryMonthDaysNotifier::ChatHistoryMonthDaysNotifier(ChatHistoryMonthDaysParams params)
    : m_params(std::move(params))
{}

QDateTime ChatHistoryMonthDaysNotifier::monthStart(int year, int month)
{
    return QDate(year, month, 1).startOfDay();
}

QDateTime ChatHistoryMonthDaysNotifier::monthEnd(int year, int month)
{
    // addMonths carries into the next year, so December 2024 ends at the start of 1 January 2025.
    return QDate(year, month, 1).addMonths(1).startOfDay();
}

bool ChatHistoryMonthDaysNotifier::isPastMonth(const ChatHistoryMonthDaysParams& params,
                                               QDate today)
{
    return params.year < today.year() ||
           (params.year == today.year() && params.month < today.month());
}

QCoro::Task<QSet<QDate>> ChatHistoryMonthDaysNotifier::build(Ref& ref)
{
    QPointer<ChatHistoryMonthDaysNotifier> self(this);
    if (m_params.month < 1 || m_params.month > 12 ||
        !QDate(m_params.year, m_params.month, 1).isValid()) {
        throw std::invalid_argument("no such month");
    }
    const QString userId = ref.read(authProvider).state().userOrEmpty().id;
    ChatHistoryMonthDaysCache& cache = ref.read(chatHistoryMonthDaysCacheProvider);
    if (const auto cached = cache.find(userId, m_params)) {
        co_return *cached;
    }
    // The copy lives in the coroutine frame, so the target handed to the repository stays valid if
    // the notifier is destroyed during the await.
    const ChatHistoryMonthDaysParams params = m_params;
    QSet<QDate> days =
        co_await ref.read(chatMessageRepositoryProvider)
            .loadDaysWithMessages(monthStart(params.year, params.month),
                                  monthEnd(params.year, params.month), params.target);
    // An auto-disposed notifier may be gone by now; the days are still returned, but nothing is
    // stored.
    if (!self) {
        co_return days;
    }
    // On 3 March 2025 the days of February 2025 and December 2024 are stored, while those of March
    // are not, as the month can still gain messages.
    if (isPastMonth(params, QDate::currentDate())) {
        cache.store(userId, params, days);
    }
    co_return days;
}
