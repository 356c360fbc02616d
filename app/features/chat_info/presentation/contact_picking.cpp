/*
 * Decides which body a contact picker shows and keeps the picked contacts as a plain list searched
 * by user id. The lists are short-lived page state, so lookups are linear and the order of picking
 * is the order of the list.
 */
#include "features/chat_info/presentation/contact_picking.h"

#include "features/contacts/models/contacts_state.h"

int contactPickBody(const ContactsState& contacts, int rows)
{
    // The status outranks the rows, which count only once neither loading nor an error applies:
    // then 0 rows give 2 and 5 rows give 3.
    switch (contacts.status()) {
    case ContactsStatus::loading:
        return 0;
    case ContactsStatus::error:
        return 1;
    default:
        return rows == 0 ? 2 : 3;
    }
}

void ContactPicking::add(const Contact& contact)
{
    for (Contact& picked : m_contacts) {
        if (picked.id == contact.id) {
            picked = contact;
            return;
        }
    }
    m_contacts.append(contact);
}

void ContactPicking::toggle(const Contact& contact)
{
    if (contains(contact.id)) {
        remove(contact.id);
    } else {
        // Appending without a search keeps ids unique only because contains() has just said no.
        m_contacts.append(contact);
    }
}

void ContactPicking::remove(const QString& userId)
{
    // An id that is not picked removes nothing.
    m_contacts.removeIf([&](const Contact& contact) { return contact.id == userId; });
}

bool ContactPicking::contains(const QString& userId) const
{
    for (const Contact& contact : m_contacts) {
        if (contact.id == userId) {
            return true;
        }
    }
    return false;
}

QStringList ContactPicking::ids() const
{
    // Follows the same order as preferredNames(), so equal positions in both lists mean the same
    // contact.
    QStringList ids;
    for (const Contact& contact : m_contacts) {
        ids.append(contact.id);
    }
    return ids;
}

QStringList ContactPicking::preferredNames() const
{
    QStringList names;
    for (const Contact& contact : m_contacts) {
        names.append(contact.preferredName());
    }
    return names;
}
