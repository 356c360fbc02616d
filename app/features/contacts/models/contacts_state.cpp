/*
 * Derives changed copies of the friend list state and keeps the remark index in step with the
 * list. copyWith sets both together, and remarkForUserId relies on that.
 */
#include "features/contacts/models/contacts_state.h"

namespace {

std::shared_ptr<const QHash<QString, QString>> indexRemarks(const QList<Contact>& contacts)
{
    auto remarks = std::make_shared<QHash<QString, QString>>();
    remarks->reserve(contacts.size());
    for (const Contact& contact : contacts) {
        // The first contact of an id decides, as a walk through the list would.
        if (!remarks->contains(contact.id)) {
            // Blank remarks are stored too, so a later duplicate cannot step in: "u1" with "" and
            // then "u1" with "Bo" yields no remark.
            remarks->insert(contact.id, contact.remarkName.trimmed());
        }
    }
    return remarks;
}

} // namespace

ContactsState ContactsState::copyWith(std::optional<ContactsStatus> status,
                                      std::optional<QList<Contact>> contacts,
                                      std::optional<QString> errorKey) const
{
    ContactsState next;
    next.m_status = status.value_or(m_status);
    if (contacts) {
        next.m_contacts = std::move(*contacts);
        // Built from next.m_contacts because the argument has just been moved from.
        next.m_remarks = indexRemarks(next.m_contacts);
    } else {
        next.m_contacts = m_contacts;
        // Shares the index instead of rebuilding it, so a change of status alone costs no walk
        // through the list.
        next.m_remarks = m_remarks;
    }
    next.m_errorKey = std::move(errorKey);
    return next;
}

std::optional<QString> ContactsState::remarkForUserId(const QString& userId) const
{
    // The initial state has no index until copyWith is given a list.
    if (!m_remarks) {
        return std::nullopt;
    }
    const auto found = m_remarks->constFind(userId);
    if (found == m_remarks->cend() || found->isEmpty()) {
        return std::nullopt;
    }
    return *found;
}

bool ContactsState::operator==(const ContactsState& other) const
{
    // The index follows from the list.
    return m_status == other.m_status && m_contacts == other.m_contacts &&
           m_errorKey == other.m_errorKey;
}
