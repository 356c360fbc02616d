#include "features/contacts/models/contacts_state.h"

ContactsState ContactsState::copyWith(std::optional<ContactsStatus> status,
                                      std::optional<QList<Contact>> contacts,
                                      std::optional<QString> errorKey) const
{
    ContactsState next;
    next.m_status = status.value_or(m_status);
    next.m_contacts = contacts ? std::move(*contacts) : m_contacts;
    next.m_errorKey = std::move(errorKey);
    return next;
}

std::optional<QString> ContactsState::remarkForUserId(const QString& userId) const
{
    for (const Contact& contact : m_contacts) {
        if (contact.id == userId) {
            const QString remark = contact.remarkName.trimmed();
            return remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
        }
    }
    return std::nullopt;
}
