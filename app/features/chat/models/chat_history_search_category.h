#pragma once

#include <QObject>
#include <QString>

// What the history search of a chat shows first.
namespace chat_history_search_category {
Q_NAMESPACE

enum class ChatHistorySearchCategory { search, date, media, files, transactions, cards };
Q_ENUM_NS(ChatHistorySearchCategory)

QString name(ChatHistorySearchCategory category);

// The category whose name equals `key` exactly, else `search`.
ChatHistorySearchCategory fromKey(const QString& key);

} // namespace chat_history_search_category

using ChatHistorySearchCategory = chat_history_search_category::ChatHistorySearchCategory;
