/*
 * Supplies the app's push service, which is the unsupported implementation on every platform built
 * here.
 */
#include "features/im/data/push_service_provider.h"

#include "core/state/provider_container.h"
#include "push/unsupported_push_service.h"

const Provider<push::PushService> pushServiceProvider(QStringLiteral("pushService"), [](Ref&) {
    return std::make_unique<push::UnsupportedPushService>();
});
