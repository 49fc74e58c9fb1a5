#include "features/app_update/presentation/app_info_model.h"

#include "core/di/service_registry.h"
#include "core/services/app_info_service.h"

QString AppInfoModel::appName() const {
    return ServiceRegistry::instance().get<AppInfoService>()->appName();
}

QString AppInfoModel::installedVersion() const {
    return ServiceRegistry::instance().get<AppInfoService>()->installedVersionNow();
}
