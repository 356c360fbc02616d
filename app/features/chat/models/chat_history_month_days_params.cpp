/*
 * Hashes and spells out the month key from the same fields that equality compares, so a new field
 * belongs in both functions.
 */
#include "features/chat/models/chat_history_month_days_params.h"

#include <QHashFunctions>

size_t qHash(const ChatHistoryMonthDaysParams& params, size_t seed) noexcept
{
    return qHashMulti(seed, params.target, params.year, params.month);
}

QString providerFamilyKey(const ChatHistoryMonthDaysParams& params)
{
    return params.target.conversationId() + u'|' + QString::number(params.year) + u'|' +
           QString::number(params.month);
}
