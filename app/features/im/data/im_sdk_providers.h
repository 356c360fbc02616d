#pragma once

#include "core/state/provider.h"
#include "im/im_sdk.h"
#include "im/init_options.h"

#include <QUrl>

// The process-wide IM SDK object (our WebSocket client of the IM service) and the settings it is
// initialised with: the service's address on the backend's host, the desktop platform and the
// local message store in the user's data directory.
extern const Provider<im::ImSdk> imSdkProvider;
extern const Provider<im::InitOptions> imInitOptionsProvider;

// The IM service's WebSocket address for the backend at `apiBaseUrl`: the same host and port,
// "ws" for "http" and "wss" for "https", the path "/im/ws".
QUrl imServiceUrlFor(const QUrl& apiBaseUrl);
