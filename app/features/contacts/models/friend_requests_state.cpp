/*
 * Counts pending requests and derives changed copies of the state, leaving the original untouched.
 */
#include "features/contacts/models/friend_requests_state.h"

#include <algorithm>

int FriendRequestsState::pendingCount() const
{
    return static_cast<int>(
        std::count_if(m_requests.cbegin(), m_requests.cend(),
                      [](const auto& r) { return r.status == FriendRequestStatus::pending; }));
}

FriendRequestsState FriendRequestsState::copyWith(FriendRequestsStatus status,
                                                  std::optional<QList<FriendRequest>> requests,
                                                  std::optional<QString> errorKey) const
{
    FriendRequestsState next;
    next.m_status = status;
    // Only nullopt keeps the old requests: with three held, copyWith(loading) keeps three, while
    // passing an empty list leaves none.
    next.m_requests = requests ? std::move(*requests) : m_requests;
    next.m_errorKey = std::move(errorKey);
    return next;
}
