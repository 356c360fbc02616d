#pragma once

#include "features/contacts/models/contact.h"
#include "shared/models/keyed_list_model.h"

// Contacts for views, one row per contact in the holder's order, keyed by user id: the contact
// itself and what a row shows of it.
class ContactListModel final : public KeyedListModel<Contact> {
    Q_OBJECT

public:
    enum Role {
        ContactRole = Qt::UserRole + 1,
        ContactIdRole,
        PreferredNameRole,
        // The own display name, else the id.
        ListedNameRole,
        PhoneRole,
        BusyRole,
    };
    Q_ENUM(Role)

    explicit ContactListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The own display name, or the id when that is empty (not trimmed).
    static QString listedName(const Contact& contact);

protected:
    const QString& keyOf(const Contact& contact) const override { return contact.id; }
    QList<int> changedRoles(const Contact& before, const Contact& after) const override;
    int busyRole() const override { return BusyRole; }
};
