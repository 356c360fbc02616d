/*
 * Makes changed copies of a group's member list state and answers questions about the members
 * loaded so far. Lookups go through the list from the front, and isOwner() builds on memberById().
 */
#include "features/chat/models/group_members_state.h"

#include "im/im_enums.h"

GroupMembersState GroupMembersState::copyWith(GroupMembersStateChange change) const
{
    GroupMembersState next = *this;
    if (change.members) {
        next.members = std::move(*change.members);
    }
    if (change.isLoading) {
        next.isLoading = *change.isLoading;
    }
    if (change.isMutating) {
        next.isMutating = *change.isMutating;
    }
    // Moves the whole optional; an absent key keeps the old one, so only clearError can empty the
    // field.
    if (change.errorKey) {
        next.errorKey = std::move(change.errorKey);
    }
    // Has to follow the assignment above, or a key given in the same change would survive the
    // clearing.
    if (change.clearError) {
        next.errorKey.reset();
    }
    if (change.hasMore) {
        next.hasMore = *change.hasMore;
    }
    if (change.lastFetchedAt) {
        next.lastFetchedAt = std::move(change.lastFetchedAt);
    }
    return next;
}

std::optional<GroupMemberInfo> GroupMembersState::memberById(const QString& userId) const
{
    for (const GroupMemberInfo& member : members) {
        if (member.userId == userId) {
            return member;
        }
    }
    return std::nullopt;
}

bool GroupMembersState::isOwner(const QString& userId) const
{
    // Without this check an empty id could match a loaded member whose own id is empty.
    if (userId.isEmpty()) {
        return false;
    }
    const auto member = memberById(userId);
    return member && member->role == im::member_role::kOwner;
}

// Wraps each member in a QVariant because the list property hands views a QVariantList.
QVariantList GroupMembersState::membersForView() const
{
    QVariantList result;
    result.reserve(members.size());
    for (const GroupMemberInfo& member : members) {
        result.append(QVariant::fromValue(member));
    }
    return result;
}
