#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

// The sign-in screen's one entry to online sign-in.
class LoginUseCase {
public:
    explicit LoginUseCase(std::shared_ptr<AuthRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<ApiResult<UserAccountEntity>> call(UserRole role, QString login, QString password,
                                                   bool rememberMe) {
        return m_repository->login(role, std::move(login), std::move(password), rememberMe);
    }
    // What the last successful call could store on this device.
    [[nodiscard]] SignInStorageStatus lastStorageStatus() const {
        return m_repository->lastSignInStorage();
    }

private:
    std::shared_ptr<AuthRepository> m_repository;
};
