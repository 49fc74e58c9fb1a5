/*
 * Forwards offline sign-in, which uses credentials saved at an earlier online sign-in, to the
 * offline repository; hasSavedCredentials lets a screen check first whether offline sign-in can
 * work at all.
 */
#pragma once

#include "features/auth/domain/repositories/offline_auth_repository.h"

#include <memory>

class OfflineLoginUseCase {
public:
    explicit OfflineLoginUseCase(std::shared_ptr<OfflineAuthRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<ApiResult<UserAccountEntity>> call(UserRole role, QString login, QString password) {
        return m_repository->loginOffline(role, std::move(login), std::move(password));
    }
    QCoro::Task<bool> hasSavedCredentials() { return m_repository->hasSavedCredentials(); }

private:
    std::shared_ptr<OfflineAuthRepository> m_repository;
};
