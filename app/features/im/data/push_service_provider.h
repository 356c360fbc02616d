#pragma once

#include "core/state/provider.h"
#include "push/push_service.h"

// The platform's push module: on this desktop the one that refuses registration.
extern const Provider<push::PushService> pushServiceProvider;
