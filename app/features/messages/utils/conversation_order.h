#pragma once

#include "features/messages/models/conversation_list_state.h"

#include <QList>

// The list's order: pinned conversations first, then the newer last activity first (an absent
// time counts as 0). Records that compare equal keep no defined order.
bool conversationComesBefore(const im::ConversationRecord& a, const im::ConversationRecord& b);

void sortConversations(QList<ConversationPtr>& conversations);

// `current` with `batch` merged in and sorted: a record of the batch replaces the one with the
// same conversation id, new ids join, a later record of the batch wins over an earlier one with
// the same id. When `current` is sorted, only the batch's records are placed, so one change in
// a long list costs a pass over the list, not a sort.
QList<ConversationPtr> mergeConversations(const QList<ConversationPtr>& current,
                                          const QList<ConversationPtr>& batch);
