/*
 * Maps contacts to view roles and tells the keyed base model which roles an update touches. A new
 * role taken from the contact needs its place in data, roleNames and changedRoles, or views miss
 * its value or its changes.
 */
#include "features/contacts/models/contact_list_model.h"

ContactListModel::ContactListModel(QObject* parent)
    : KeyedListModel<Contact>(parent)
{}

QString ContactListModel::listedName(const Contact& contact)
{
    return contact.displayName.isEmpty() ? contact.id : contact.displayName;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index never reaches at, and a null contact gives an empty QVariant.
    const Contact* contact = index.isValid() ? at(index.row()) : nullptr;
    if (!contact) {
        return {};
    }
    switch (role) {
    case ContactRole:
        return QVariant::fromValue(*contact);
    case ContactIdRole:
        return contact->id;
    case PreferredNameRole:
        return contact->preferredName();
    case ListedNameRole:
        return listedName(*contact);
    case PhoneRole:
        return contact->phone;
    case BusyRole:
        return isBusy(*contact);
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactListModel::roleNames() const
{
    return {
        {ContactRole, "contact"},       {ContactIdRole, "contactId"}, {PreferredNameRole, "name"},
        {ListedNameRole, "listedName"}, {PhoneRole, "phone"},         {BusyRole, "busy"},
    };
}

QList<int> ContactListModel::changedRoles(const Contact& before, const Contact& after) const
{
    // Reported on every call, since this role exposes the whole contact, including fields without
    // a role such as the avatar. The id is left out because it is the row's key.
    QList<int> roles{ContactRole};
    // Compares the derived names: a new display name behind an unchanged remark does not touch
    // this role.
    if (before.preferredName() != after.preferredName()) {
        roles.append(PreferredNameRole);
    }
    if (listedName(before) != listedName(after)) {
        roles.append(ListedNameRole);
    }
    if (before.phone != after.phone) {
        roles.append(PhoneRole);
    }
    return roles;
}
