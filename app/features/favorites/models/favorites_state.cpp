/*
 * Makes the next list state from a copy of the current one, which stays untouched.
 */
#include "features/favorites/models/favorites_state.h"

FavoritesState FavoritesState::copyWith(FavoritesStateChange change,
                                        std::optional<QString> errorKey) const
{
    FavoritesState next = *this;
    if (change.status) {
        next.m_status = *change.status;
    }
    if (change.items) {
        next.m_items = std::move(*change.items);
    }
    if (change.total) {
        next.m_total = *change.total;
    }
    if (change.isLoadingMore) {
        next.m_isLoadingMore = *change.isLoadingMore;
    }
    if (change.hasMore) {
        next.m_hasMore = *change.hasMore;
    }
    if (change.query) {
        next.m_query = std::move(*change.query);
    }
    // The outer optional says whether to change the filter, the inner one is the new filter: a set
    // outer holding none clears it.
    if (change.typeFilter) {
        next.m_typeFilter = std::move(*change.typeFilter);
    }
    // Assigned without a condition, so even a change of isLoadingMore alone clears an earlier
    // error.
    next.m_errorKey = std::move(errorKey);
    return next;
}
