#pragma once

#include "im/message_record.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace chat_history_search_status {
Q_NAMESPACE
enum class ChatHistorySearchStatus { idle, loading, ready, error };
Q_ENUM_NS(ChatHistorySearchStatus)
} // namespace chat_history_search_status

using ChatHistorySearchStatus = chat_history_search_status::ChatHistorySearchStatus;

// One change of a ChatHistorySearchState: an absent value keeps the field; `clearError` drops the
// error key (and wins over a key given in the same change). The day of a date search cannot be
// cleared, only replaced.
struct ChatHistorySearchStateChange {
    std::optional<ChatHistorySearchStatus> status = std::nullopt;
    std::optional<QList<im::MessageRecord>> messages = std::nullopt;
    std::optional<QString> query = std::nullopt;
    std::optional<QDate> selectedDate = std::nullopt;
    std::optional<bool> hasMore = std::nullopt;
    std::optional<bool> isLoadingMore = std::nullopt;
    std::optional<QString> errorKey = std::nullopt;
    std::optional<QString> searchCursor = std::nullopt;
    bool clearError = false;
};

// What one history search of a chat shows: its phase, its results newest first and what a
// continuation needs.
class ChatHistorySearchState {
    Q_GADGET
    Q_PROPERTY(ChatHistorySearchStatus status MEMBER status CONSTANT)
    Q_PROPERTY(QString query MEMBER query CONSTANT)
    Q_PROPERTY(bool hasMore MEMBER hasMore CONSTANT)
    Q_PROPERTY(bool isLoadingMore MEMBER isLoadingMore CONSTANT)

public:
    ChatHistorySearchStatus status = ChatHistorySearchStatus::idle;
    QList<im::MessageRecord> messages;
    // The trimmed query of a text search; empty for the other searches.
    QString query;
    std::optional<QDate> selectedDate;
    bool hasMore = false;
    bool isLoadingMore = false;
    std::optional<QString> errorKey;
    // The IM SDK's cursor of the next page of a text search.
    QString searchCursor;

    ChatHistorySearchState copyWith(ChatHistorySearchStateChange change) const;

    friend bool operator==(const ChatHistorySearchState&, const ChatHistorySearchState&) = default;
};
