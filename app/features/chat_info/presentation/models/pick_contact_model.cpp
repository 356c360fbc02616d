/*
 * Serves the contacts of a picker to QML, each with its picked and selectable flags. The flags are
 * set by whoever builds the rows; this model only reads them and reports which roles changed
 * between two versions of a row.
 */
#include "features/chat_info/presentation/models/pick_contact_model.h"

PickContactModel::PickContactModel(QObject* parent)
    : KeyedListModel(parent)
{}

QVariant PickContactModel::data(const QModelIndex& index, int role) const
{
    const PickContactRow* row = at(index.row());
    if (!row) {
        return {};
    }
    switch (role) {
    case ContactRole:
        return QVariant::fromValue(row->contact);
    case ContactIdRole:
        return row->contact.id;
    case NameRole:
        // The name is worked out from the contact on each read, not stored in the row.
        return row->contact.preferredName();
    case PhoneRole:
        return row->contact.phone;
    case PickedRole:
        return row->picked;
    case SelectableRole:
        return row->selectable;
    default:
        return {};
    }
}

QHash<int, QByteArray> PickContactModel::roleNames() const
{
    return {{ContactRole, "contact"}, {ContactIdRole, "contactId"}, {NameRole, "name"},
            {PhoneRole, "phone"},     {PickedRole, "picked"},       {SelectableRole, "selectable"}};
}

QList<int> PickContactModel::changedRoles(const PickContactRow& before,
                                          const PickContactRow& after) const
{
    QList<int> roles;
    if (before.contact != after.contact) {
        // Name and phone are read from the contact, so any difference in it reports all three
        // roles. ContactIdRole is left out because the id is the row's key.
        roles.append({ContactRole, NameRole, PhoneRole});
    }
    if (before.picked != after.picked) {
        roles.append(PickedRole);
    }
    if (before.selectable != after.selectable) {
        roles.append(SelectableRole);
    }
    return roles;
}
