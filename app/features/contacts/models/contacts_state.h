#pragma once

#include "features/contacts/models/contact.h"
#include "features/contacts/models/contacts_status.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The friend list as the contacts holder publishes it: the friends in the backend's order, where
// the last load stands, and the message key of the last failed load. The remarks are indexed by
// user id once per list, so a look-up (every conversation tile, every search keystroke) costs the
// same with 10 friends as with 10,000.
class ContactsState {
    Q_GADGET
    Q_PROPERTY(ContactsStatus status READ status)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    // The initial state: idle, no friends, no key.
    ContactsState() = default;

    ContactsStatus status() const { return m_status; }
    const QList<Contact>& contacts() const { return m_contacts; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }

    int count() const { return static_cast<int>(m_contacts.size()); }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }

    // Omitted status and contacts stay; an omitted error key is cleared.
    ContactsState copyWith(std::optional<ContactsStatus> status = std::nullopt,
                           std::optional<QList<Contact>> contacts = std::nullopt,
                           std::optional<QString> errorKey = std::nullopt) const;

    // The trimmed remark of the first contact with this id; nothing when that remark is blank
    // or no contact has the id.
    std::optional<QString> remarkForUserId(const QString& userId) const;

    bool operator==(const ContactsState& other) const;

private:
    ContactsStatus m_status = ContactsStatus::idle;
    QList<Contact> m_contacts;
    std::optional<QString> m_errorKey;
    // The trimmed remark of the first contact of each id, made with the list and shared by the
    // copies that keep it.
    std::shared_ptr<const QHash<QString, QString>> m_remarks;
};

Q_DECLARE_METATYPE(ContactsState)
