#pragma once

#include <QObject>

// Where a people search stands.
namespace user_search_status {
Q_NAMESPACE
enum class UserSearchStatus { idle, loading, found, notFound, error };
Q_ENUM_NS(UserSearchStatus)
} // namespace user_search_status

using UserSearchStatus = user_search_status::UserSearchStatus;
