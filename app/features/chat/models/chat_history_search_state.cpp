/*
 * Builds the next search state from a copy, leaving the original untouched.
 */
#include "features/chat/models/chat_history_search_state.h"

namespace {

// Moves the value out of the change, which copyWith therefore takes by value.
template <class T> void take(T& field, std::optional<T>& value)
{
    if (value) {
        field = std::move(*value);
    }
}

} // namespace

ChatHistorySearchState ChatHistorySearchState::copyWith(ChatHistorySearchStateChange change) const
{
    ChatHistorySearchState next = *this;
    take(next.status, change.status);
    take(next.messages, change.messages);
    take(next.query, change.query);
    // The field is itself optional, so `take` cannot deduce a type for it.
    if (change.selectedDate) {
        next.selectedDate = change.selectedDate;
    }
    take(next.hasMore, change.hasMore);
    take(next.isLoadingMore, change.isLoadingMore);
    if (change.errorKey) {
        next.errorKey = change.errorKey;
    }
    take(next.searchCursor, change.searchCursor);
    // Has to follow the errorKey step, or a key given alongside would survive.
    if (change.clearError) {
        next.errorKey.reset();
    }
    return next;
}
