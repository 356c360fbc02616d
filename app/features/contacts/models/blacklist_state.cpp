/*
 * Looks up users in the blacklist state and derives changed copies of it, leaving the original
 * untouched; contains walks the whole list in the worst case.
 */
#include "features/contacts/models/blacklist_state.h"

#include <algorithm>

bool BlacklistState::contains(const QString& userId) const
{
    return std::any_of(m_contacts.begin(), m_contacts.end(),
                       [&userId](const Contact& contact) { return contact.id == userId; });
}

BlacklistState BlacklistState::copyWith(std::optional<BlacklistStatus> status,
                                        std::optional<QList<Contact>> contacts,
                                        std::optional<QString> errorKey,
                                        std::optional<QSet<QString>> removingIds) const
{
    BlacklistState next;
    next.m_status = status.value_or(m_status);
    next.m_contacts = contacts ? std::move(*contacts) : m_contacts;
    // There is no fallback to m_errorKey, so a copy that changes only the running ids also drops
    // the error unless the caller passes it again.
    next.m_errorKey = std::move(errorKey);
    next.m_removingIds = removingIds ? std::move(*removingIds) : m_removingIds;
    return next;
}
