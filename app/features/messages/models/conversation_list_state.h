#pragma once

#include "features/messages/models/conversation_list_status.h"
#include "im/conversation_record.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One IM conversation record as the list shares it: never changed; a change is a new record.
using ConversationPtr = std::shared_ptr<const im::ConversationRecord>;

// The signed-in user's conversations, sorted (pinned first, then newest activity first), with
// where paging stands. A value: a change is a changed copy given to the holder.
struct ConversationListState {
    ConversationListStatus status = ConversationListStatus::initial;
    QList<ConversationPtr> conversations;
    bool isSyncing = false;
    bool isLoadingMore = false;
    bool hasMore = true;
    QString nextSeq = QStringLiteral("0");
    std::optional<QString> errorKey;

    // The record with that conversation id, or null.
    ConversationPtr find(const QString& conversationId) const;

    friend bool operator==(const ConversationListState&, const ConversationListState&) = default;
};
