#include "core/cubit/storage_status.h"

#include "core/di/service_registry.h"
#include "core/services/storage/local_storage_service.h"

StorageStatus* StorageStatus::create(QQmlEngine* engine, QJSEngine*) {
    const bool persistent = ServiceRegistry::instance().get<LocalStorageService>()->isPersistent();
    // Owned by the engine: a plain value object, nothing else refers to it.
    return new StorageStatus(persistent, engine);
}
