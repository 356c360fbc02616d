/*
 * Hashes and spells out the search key from the two fields equality compares; a new field belongs
 * in both functions.
 */
#include "features/chat/models/chat_history_search_params.h"

#include <QHashFunctions>

size_t qHash(const ChatHistorySearchParams& params, size_t seed) noexcept
{
    return qHashMulti(seed, params.target, static_cast<int>(params.category));
}

QString providerFamilyKey(const ChatHistorySearchParams& params)
{
    return params.target.conversationId() + u'|' +
           chat_history_search_category::name(params.category);
}
