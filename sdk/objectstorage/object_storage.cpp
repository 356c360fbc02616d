#include "sdk/objectstorage/object_storage.h"

#include "sdk/objectstorage/transfer_manager.h"

#include <QCoreApplication>
#include <QPointer>

#include <optional>
#include <stdexcept>

namespace objectstorage {

namespace {

struct Defaults {
    std::optional<ServiceConfig> service;
    QPointer<TransferManager> transferManager;
};

Defaults& defaults()
{
    static Defaults instance;
    return instance;
}

} // namespace

void ObjectStorage::registerDefaultService(const ServiceConfig& service)
{
    defaults().service = service;
}

void ObjectStorage::registerDefaultTransferManager()
{
    Defaults& state = defaults();
    if (!state.service)
        throw std::logic_error("no default object-storage service is registered");
    // A manager that is replaced stays with the application until it ends, so uploads it is
    // still running finish and report.
    state.transferManager = new TransferManager(*state.service, QCoreApplication::instance());
}

TransferManager& ObjectStorage::defaultTransferManager()
{
    if (!defaults().transferManager)
        throw std::logic_error("no default object-storage transfer manager is registered");
    return *defaults().transferManager;
}

void ObjectStorage::reset()
{
    defaults().service.reset();
    defaults().transferManager.clear();
}

} // namespace objectstorage
