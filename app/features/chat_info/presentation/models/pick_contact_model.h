#pragma once

#include "features/contacts/models/contact.h"
#include "shared/models/keyed_list_model.h"

// One row of a contact list to pick from: the contact, whether it is picked and whether it may
// be picked at all (a member of the group may not).
struct PickContactRow {
    Contact contact;
    bool picked = false;
    bool selectable = true;

    bool operator==(const PickContactRow& other) const = default;
};

// The contacts to pick from, following the friend list and the picks by user id: picking one
// changes its row only.
class PickContactModel final : public KeyedListModel<PickContactRow> {
    Q_OBJECT

public:
    enum Role {
        ContactRole = Qt::UserRole + 1,
        ContactIdRole,
        NameRole,
        PhoneRole,
        PickedRole,
        SelectableRole,
    };
    Q_ENUM(Role)

    explicit PickContactModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    const QString& keyOf(const PickContactRow& row) const override { return row.contact.id; }
    QList<int> changedRoles(const PickContactRow& before,
                            const PickContactRow& after) const override;
};
