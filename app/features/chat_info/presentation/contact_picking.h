#pragma once

#include "features/contacts/models/contact.h"

#include <QList>
#include <QString>
#include <QStringList>

class ContactsState;

// What a list of friends to pick from shows: 0 loading (also over a list held from before),
// 1 the error, 2 nobody to pick, 3 the rows; the pages' ContactsBody enumerations follow it.
int contactPickBody(const ContactsState& contacts, int rows);

// The users a page has picked, in picking order, at most once each (by user id).
class ContactPicking {
public:
    // A later contact with an id already picked replaces that one in its place.
    void add(const Contact& contact);
    // Picks the contact, or unpicks it when its id is picked.
    void toggle(const Contact& contact);
    void remove(const QString& userId);
    bool contains(const QString& userId) const;
    bool isEmpty() const { return m_contacts.isEmpty(); }
    const QList<Contact>& contacts() const { return m_contacts; }
    QStringList ids() const;
    QStringList preferredNames() const;

private:
    QList<Contact> m_contacts;
};
