#pragma once

#include "core/network/api_result.h"
#include "features/app_update/domain/entities/app_update_check.h"

#include <QCoro/QCoroTask>

class AppUpdateRepository {
public:
    virtual ~AppUpdateRepository() = default;
    // Never throws: every failure comes back as a Failure, already logged.
    virtual QCoro::Task<ApiResult<AppUpdateCheck>> checkForUpdate() = 0;
};
