#pragma once

#include <QObject>

// Where the last load of the blacklist stands.
namespace blacklist_status {
Q_NAMESPACE
enum class BlacklistStatus { idle, loading, loaded, error };
Q_ENUM_NS(BlacklistStatus)
} // namespace blacklist_status

using BlacklistStatus = blacklist_status::BlacklistStatus;
