#pragma once

#include "features/app_update/domain/repositories/app_update_repository.h"

#include <memory>

class AppInfoService;
class SettingsRemoteDatasource;

// Compares the server's published version with the installed one. Failures are logged once
// here ("APP_UPDATE/repo") and returned; the caller shows nothing.
class AppUpdateRepositoryImpl : public AppUpdateRepository {
public:
    AppUpdateRepositoryImpl(std::shared_ptr<SettingsRemoteDatasource> settings,
                            std::shared_ptr<AppInfoService> appInfo);

    QCoro::Task<ApiResult<AppUpdateCheck>> checkForUpdate() override;

private:
    std::shared_ptr<SettingsRemoteDatasource> m_settings;
    std::shared_ptr<AppInfoService> m_appInfo;
};
