#pragma once

#include <QObject>

// The status of the IM connection. Nothing compares the values by position.
namespace im_connection_status {
Q_NAMESPACE

enum class ImConnectionStatus { disconnected, connecting, connected, failed };
Q_ENUM_NS(ImConnectionStatus)

} // namespace im_connection_status

using ImConnectionStatus = im_connection_status::ImConnectionStatus;
