/*
 * Converts the history search argument to JSON and back, with defaults for incomplete input.
 */
#include "features/chat/models/chat_history_search_args.h"

QJsonObject ChatHistorySearchArgs::toJson() const
{
    return QJsonObject{{QStringLiteral("target"), target.toJson()},
                       {QStringLiteral("category"), chat_history_search_category::name(category)}};
}

ChatHistorySearchArgs ChatHistorySearchArgs::fromJson(const QJsonObject& json)
{
    ChatHistorySearchArgs args;
    const QJsonValue target = json.value(QStringLiteral("target"));
    if (target.isObject()) {
        args.target = ChatTarget::fromJson(target.toObject());
    }
    // Two fallbacks meet here: toString covers a missing or non-text value, fromKey a text that
    // names no category.
    args.category = chat_history_search_category::fromKey(
        json.value(QStringLiteral("category")).toString(QStringLiteral("search")));
    return args;
}
