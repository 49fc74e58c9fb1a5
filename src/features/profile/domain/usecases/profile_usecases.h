/*
 * Two thin use cases over a shared ProfileRepository. GetProfileUseCase wraps the repository's
 * synchronous read in a task. UpdateProfileUseCase passes the edit parameters straight through and
 * returns the repository's own task.
 */
#pragma once

#include "features/profile/domain/repositories/profile_repository.h"

#include <memory>

class GetProfileUseCase {
public:
    explicit GetProfileUseCase(std::shared_ptr<ProfileRepository> repository)
        : m_repository(std::move(repository)) {}
    // Virtual so state-holder tests can answer late or out of order.
    virtual ~GetProfileUseCase() = default;
    virtual QCoro::Task<ApiResult<ProfileEntity>> call() { co_return m_repository->getProfile(); }

private:
    std::shared_ptr<ProfileRepository> m_repository;
};

class UpdateProfileUseCase {
public:
    explicit UpdateProfileUseCase(std::shared_ptr<ProfileRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<ApiResult<UserAccountEntity>> call(EditProfileParams params) {
        // Not a coroutine: the caller gets the repository's task unchanged.
        return m_repository->updateProfile(std::move(params));
    }

private:
    std::shared_ptr<ProfileRepository> m_repository;
};
