#pragma once

#include "features/contacts/models/blacklist_status.h"
#include "features/contacts/models/contact.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The users the signed-in user blocked, in the backend's order, where the last load stands, the
// message key of the last failed load and the users whose block is being changed.
class BlacklistState {
    Q_GADGET
    Q_PROPERTY(BlacklistStatus status READ status)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    // The initial state: idle, nobody blocked, no key, nothing running.
    BlacklistState() = default;

    BlacklistStatus status() const { return m_status; }
    const QList<Contact>& contacts() const { return m_contacts; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    const QSet<QString>& removingIds() const { return m_removingIds; }

    int count() const { return static_cast<int>(m_contacts.size()); }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }
    bool contains(const QString& userId) const;

    // Omitted status, contacts and running ids stay; an omitted error key is cleared.
    BlacklistState copyWith(std::optional<BlacklistStatus> status = std::nullopt,
                            std::optional<QList<Contact>> contacts = std::nullopt,
                            std::optional<QString> errorKey = std::nullopt,
                            std::optional<QSet<QString>> removingIds = std::nullopt) const;

    bool operator==(const BlacklistState& other) const = default;

private:
    BlacklistStatus m_status = BlacklistStatus::idle;
    QList<Contact> m_contacts;
    std::optional<QString> m_errorKey;
    // Users whose block is being added or removed.
    QSet<QString> m_removingIds;
};

Q_DECLARE_METATYPE(BlacklistState)
