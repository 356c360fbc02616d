#pragma once

#include <QObject>

// Where the last load of the friend list stands.
namespace contacts_status {
Q_NAMESPACE

enum class ContactsStatus { idle, loading, loaded, error };
Q_ENUM_NS(ContactsStatus)

} // namespace contacts_status

using ContactsStatus = contacts_status::ContactsStatus;
