#pragma once

#include "sdk/objectstorage/service_config.h"

namespace objectstorage {

class TransferManager;

// The process-wide defaults: one service and one transfer manager for it. Registering a service
// again replaces it; the transfer manager registered for the old one stays until it is registered
// again.
class ObjectStorage final {
public:
    ObjectStorage() = delete;

    static void registerDefaultService(const ServiceConfig& service);
    // Throws std::logic_error when no default service is registered.
    static void registerDefaultTransferManager();
    // Throws std::logic_error when none is registered.
    static TransferManager& defaultTransferManager();
    // Forgets the defaults (tests); managers stay with the application.
    static void reset();
};

} // namespace objectstorage
