/*
 * Both properties are read anew on each call from the AppInfoService taken once from the service
 * registry at construction; nothing is cached here.
 */
#include "features/app_update/presentation/app_info_model.h"

#include "core/di/service_registry.h"
#include "core/services/app_info_service.h"

AppInfoModel::AppInfoModel(QObject* parent)
    : QObject(parent)
    , m_info(ServiceRegistry::instance().get<AppInfoService>()) {}

QString AppInfoModel::appName() const {
    return m_info->appName();
}

QString AppInfoModel::installedVersion() const {
    return m_info->installedVersionNow();
}
