/*
 * Passes update checks straight through: call() returns the repository's checkForUpdate task
 * unchanged, and both members are virtual, so a substitute use case can replace it.
 */
#pragma once

#include "features/app_update/domain/repositories/app_update_repository.h"

#include <memory>

class CheckForUpdateUseCase {
public:
    explicit CheckForUpdateUseCase(std::shared_ptr<AppUpdateRepository> repository)
        : m_repository(std::move(repository)) {}
    virtual ~CheckForUpdateUseCase() = default;

    virtual QCoro::Task<ApiResult<AppUpdateCheck>> call() { return m_repository->checkForUpdate(); }

private:
    std::shared_ptr<AppUpdateRepository> m_repository;
};
